#pragma once

// Where the plan editor's, the projects screen's, the gallery screen's and
// the share screen's driven controls are, for tests that click them: each
// control's objectName and its centre in the 1024 x 600 window of a first
// start, with the state the window must be in for it to show. The suite
// UiLayout checks the rows of the states without a selection in the plan and
// those of the projects screen against the running user interface, the
// suite SelectionPanel those of a selection in the fixture project (one
// room, a sofa in it), the suite GalleryScreen the gallery screen's way
// back, the suite PrintOrderScreens those of the 3D-print order, the suite
// ShareScreen the share screen's rows.
namespace testsupport
{
namespace uilayout
{
enum EUiState
{
    eUiStatePlan,     // the plan, selection tool
    eUiStateWallTool, // the plan, wall tool
    eUiStateWireTool, // the plan, wire tool
    eUiState3D,       // the 3D view
    eUiStateQuestion, // the plan, the storey deletion asked
    eUiStateSettings, // the plan, the settings panel open
    // the settings panel open with one imported texture, its deletion asked
    eUiStateTextureQuestion,
    eUiStateWall,     // the plan, a wall of the room selected
    eUiStateRoom,     // the plan, the room selected
    eUiStateObject,   // the plan, the sofa selected
    eUiStateObject3D, // the 3D view, the sofa selected
    // The catalogue panel over the plan: the furniture's categories, the
    // first one opened, and the results of the search "Armc".
    eUiStateCatalogue,
    eUiStateCatalogueCategory,
    eUiStateCatalogueSearch,
    // The 3D view, the materials' first category open.
    eUiStateCatalogueMaterials,
    // The projects screen (no project open): nothing selected; a project
    // selected; a folder open; the name dialog; the deletion asked; about.
    eUiStateProjects,
    eUiStateProjectsSelection,
    eUiStateProjectsFolder,
    eUiStateProjectsName,
    eUiStateProjectsQuestion,
    eUiStateProjectsAbout,
    // The gallery screen over the window; the same with a project a
    // download opened behind it.
    eUiStateGallery,
    eUiStateGalleryDownloaded,
    // The 3D-print order screens: the preview, the account and address, the
    // recap, and a popup of the order over any of them.
    eUiStatePrintPreview,
    eUiStatePrintAccount,
    eUiStatePrintRecap,
    eUiStatePrintPopup,
    // The share screen over the plan; the same with pictures in its strip.
    eUiStateShare,
    eUiStateShareScreenshots,
    // Walking through the house in 3D, with the arrows or with the sticks
    // the navigation setting chooses; the projects screen with the first
    // card's menu open, or the list of the projects' orders.
    eUiStateWalk,
    eUiStateWalkSticks,
    eUiStateProjectsCardMenu,
    eUiStateProjectsSortList,
};

struct Control
{
    const char* objectName;
    int x;
    int y;
    EUiState state;
};

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 600;

constexpr Control kSelectionTool{"toolButton1", 32, 32, eUiStatePlan};
constexpr Control kTerrainTool{"toolButton2", 76, 32, eUiStatePlan};
constexpr Control kRoomTool{"toolButton3", 120, 32, eUiStatePlan};
constexpr Control kWallTool{"toolButton4", 164, 32, eUiStatePlan};
constexpr Control kWireTool{"toolButton5", 208, 32, eUiStatePlan};
constexpr Control kCommentTool{"toolButton6", 252, 32, eUiStatePlan};
constexpr Control kSelectionTool3D{"toolButton1", 32, 32, eUiState3D};
constexpr Control kPipetteTool{"toolButton7", 76, 32, eUiState3D};
constexpr Control kUndo{"undoButton", 320, 32, eUiStatePlan};
constexpr Control kRedo{"redoButton", 364, 32, eUiStatePlan};
constexpr Control kViewSwitch{"viewSwitchButton", 420, 32, eUiStatePlan};
constexpr Control kViewSwitch3D{"viewSwitchButton", 420, 32, eUiState3D};
constexpr Control kOrbit{"orbitButton", 476, 32, eUiState3D};
constexpr Control kWalk{"walkButton", 520, 32, eUiState3D};
constexpr Control kStoreyLabel{"storeyLabel", 830, 32, eUiStatePlan};
constexpr Control kStoreyUp{"storeyUpButton", 904, 32, eUiStatePlan};
constexpr Control kStoreyDown{"storeyDownButton", 948, 32, eUiStatePlan};
constexpr Control kStoreyDelete{"storeyDeleteButton", 992, 32, eUiStatePlan};
constexpr Control kStoreyDeleteConfirm{"deleteStoreyConfirmButton", 838, 130, eUiStateQuestion};
constexpr Control kStoreyDeleteCancel{"deleteStoreyCancelButton", 954, 130, eUiStateQuestion};
constexpr Control kCompass{"compass", 984, 472, eUiStatePlan};
constexpr Control kScaleBar{"scaleBar", 872, 572, eUiStatePlan};
constexpr Control kWallThickness{"wallThicknessField", 216, 540, eUiStateWallTool};
constexpr Control kWallHeight{"wallHeightField", 216, 574, eUiStateWallTool};
constexpr Control kWiresLength{"wiresLengthLabel", 144, 572, eUiStateWireTool};
constexpr Control kDayTime{"dayTimeSlider", 112, 568, eUiState3D};
constexpr Control kSeason{"seasonSlider", 320, 568, eUiState3D};
constexpr Control kSunPlay{"sunPlayButton", 452, 568, eUiState3D};
constexpr Control kSunSpeed{"sunSpeedButton", 532, 568, eUiState3D};
constexpr Control kSettings{"settingsButton", 744, 32, eUiStatePlan};
constexpr Control kSettingsClose{"settingsCloseButton", 906, 86, eUiStateSettings};
constexpr Control kUnitsMetres{"unitsMetresButton", 143, 157, eUiStateSettings};
constexpr Control kUnitsImperial{"unitsImperialButton", 277, 157, eUiStateSettings};
constexpr Control kRoomNames{"roomNamesCheck", 210, 226, eUiStateSettings};
constexpr Control kWallDimensions{"wallDimensionsCheck", 210, 270, eUiStateSettings};
constexpr Control kSnap{"snapCheck", 210, 341, eUiStateSettings};
constexpr Control kMultiSelection{"multiSelectionCheck", 210, 385, eUiStateSettings};
constexpr Control kCameraArrow{"cameraArrowButton", 143, 454, eUiStateSettings};
constexpr Control kCameraStick{"cameraStickButton", 277, 454, eUiStateSettings};
constexpr Control kFov{"fovSlider", 210, 513, eUiStateSettings};
constexpr Control kSkinLight{"skinLightButton", 439, 157, eUiStateSettings};
constexpr Control kSkinDark{"skinDarkButton", 573, 157, eUiStateSettings};
constexpr Control kQualityLow{"qualityLowButton", 439, 224, eUiStateSettings};
constexpr Control kQualityHigh{"qualityHighButton", 573, 224, eUiStateSettings};
constexpr Control kAdvanced{"advancedButton", 506, 262, eUiStateSettings};
constexpr Control kImportTexture{"importTextureButton", 802, 157, eUiStateSettings};
constexpr Control kTextureDelete{"deleteTextureButton", 744, 197, eUiStateTextureQuestion};
constexpr Control kTextureDeleteConfirm{"deleteTextureConfirmButton", 741, 520, eUiStateTextureQuestion};
constexpr Control kTextureDeleteCancel{"deleteTextureCancelButton", 875, 520, eUiStateTextureQuestion};

// The selection panel, below the tool bar; its entries follow one another.
constexpr Control kSelectionThicknessSlider{"selectionThicknessSlider", 154, 152, eUiStateWall};
constexpr Control kSelectionThicknessField{"selectionThicknessField", 242, 152, eUiStateWall};
constexpr Control kSelectionWallDimension{"selectionWallDimensionButton", 79, 188, eUiStateWall};
constexpr Control kSelectionAddPoint{"selectionAddPointButton", 209, 188, eUiStateWall};
constexpr Control kSelectionNameField{"selectionNameField", 186, 188, eUiStateRoom};
constexpr Control kSelectionCeiling{"selectionCeilingButton", 209, 224, eUiStateRoom};
constexpr Control kSelectionScaling{"selectionScalingButton", 79, 152, eUiStateObject};
constexpr Control kSelectionMirror{"selectionMirrorButton", 209, 152, eUiStateObject};
constexpr Control kSelectionCopy{"selectionCopyButton", 79, 188, eUiStateObject};
constexpr Control kSelectionResetDimensions{"selectionResetDimensionsButton", 209, 188, eUiStateObject};
constexpr Control kSelectionDelete{"selectionDeleteButton", 79, 224, eUiStateObject};
constexpr Control kSelectionDeselect{"selectionDeselectButton", 209, 224, eUiStateObject};
constexpr Control kSelectionAltitudeField3D{"selectionAltitudeField", 242, 152, eUiStateObject3D};

// The catalogue: its browsers in the top bar, the panel at the right edge.
constexpr Control kCatalogueJoineries{"catalogueButton1", 584, 32, eUiStatePlan};
constexpr Control kCatalogueFurniture{"catalogueButton3", 628, 32, eUiStatePlan};
constexpr Control kCatalogueMaterials{"catalogueButton4", 672, 32, eUiState3D};
constexpr Control kCatalogueClose{"catalogueCloseButton", 990, 86, eUiStateCatalogue};
constexpr Control kCatalogueSearch{"catalogueSearchField", 868, 122, eUiStateCatalogue};
constexpr Control kCatalogueFirstCategory{"catalogueCategoryTile", 772, 217, eUiStateCatalogue};
constexpr Control kCatalogueFirstObject{"catalogueObjectTile", 772, 321, eUiStateCatalogueCategory};
constexpr Control kCatalogueFirstFound{"catalogueObjectTile", 772, 194, eUiStateCatalogueSearch};
constexpr Control kCatalogueFirstMaterial{"catalogueMaterialTile", 772, 321, eUiStateCatalogueMaterials};
constexpr Control kCatalogueFirstMaterialStar{"catalogueStar", 803, 284, eUiStateCatalogueMaterials};
// The plan editor's project bar, below the tool bar.
constexpr Control kProjectName{"projectNameLabel", 60, 79, eUiStatePlan};
constexpr Control kProjectArea{"projectAreaLabel", 136, 79, eUiStatePlan};
constexpr Control kSaveProject{"saveProjectButton", 194, 79, eUiStatePlan};
constexpr Control kProjects{"projectsButton", 254, 79, eUiStatePlan};
// Publishing the open project, between the sun's panel and the scale.
constexpr Control kPublish{"publishButton", 664, 572, eUiStatePlan};

// The projects screen. The grid's tiles lie two a row from (kGridLeft,
// kGridTop), each kTileWidth by kTileHeight; the first is the new project's
// (the way back while a folder is open).
constexpr int kGridLeft = 8;
constexpr int kGridTop = 120;
constexpr int kTileWidth = 504;
constexpr int kTileHeight = 140;
// The centre of the tile in the row and column (0 or 1) of the grid.
constexpr int tileCentreX(int column)
{
    return kGridLeft + column * kTileWidth + kTileWidth / 2;
}
constexpr int tileCentreY(int row)
{
    return kGridTop + row * kTileHeight + kTileHeight / 2;
}
constexpr Control kNewProjectTile{"headTile", 260, 190, eUiStateProjects};
constexpr Control kBackTile{"headTile", 260, 190, eUiStateProjectsFolder};
constexpr Control kNewFolder{"newFolderButton", 200, 32, eUiStateProjects};
constexpr Control kImport{"importButton", 328, 32, eUiStateProjects};
constexpr Control kAbout{"aboutButton", 456, 32, eUiStateProjects};
constexpr Control kSortSelector{"sortSelector", 678, 32, eUiStateProjects};
constexpr Control kSearch{"searchField", 892, 32, eUiStateProjects};
constexpr Control kRename{"renameButton", 72, 88, eUiStateProjectsSelection};
constexpr Control kDuplicate{"duplicateButton", 200, 88, eUiStateProjectsSelection};
constexpr Control kDelete{"deleteButton", 328, 88, eUiStateProjectsSelection};
constexpr Control kClearSelection{"clearSelectionButton", 456, 88, eUiStateProjectsSelection};
constexpr Control kFolderPath{"folderPathLabel", 766, 88, eUiStateProjectsFolder};
constexpr Control kNameField{"nameDialogField", 512, 270, eUiStateProjectsName};
constexpr Control kNameConfirm{"nameDialogConfirmButton", 415, 354, eUiStateProjectsName};
constexpr Control kNameCancel{"nameDialogCancelButton", 609, 354, eUiStateProjectsName};
constexpr Control kDeleteConfirm{"deleteConfirmButton", 415, 324, eUiStateProjectsQuestion};
constexpr Control kDeleteCancel{"deleteCancelButton", 609, 324, eUiStateProjectsQuestion};
constexpr Control kAboutClose{"aboutCloseButton", 760, 536, eUiStateProjectsAbout};
constexpr Control kGallery{"galleryButton", 552, 32, eUiStateProjects};

// The gallery screen's bar; its pages fill the window below it.
constexpr Control kGalleryBack{"galleryBackButton", 72, 32, eUiStateGallery};
constexpr Control kGalleryOpen{"galleryOpenButton", 952, 32, eUiStateGalleryDownloaded};

// The 3D-print order screens. Its entry sits on the plan's bottom row; its
// bar's way back and step back show on every step.
constexpr Control kPrint3D{"print3DButton", 456, 572, eUiStatePlan};
constexpr Control kPrintBack{"printBackButton", 72, 32, eUiStatePrintPreview};
constexpr Control kPrintPrevious{"printPreviousButton", 196, 32, eUiStatePrintAccount};
constexpr Control kPrintScale100{"printScale100Button", 78, 108, eUiStatePrintPreview};
constexpr Control kPrintScale50{"printScale50Button", 210, 108, eUiStatePrintPreview};
constexpr Control kPrintMaterialColor{"printMaterialColorButton", 78, 176, eUiStatePrintPreview};
constexpr Control kPrintMaterialPlain{"printMaterialPlainButton", 210, 176, eUiStatePrintPreview};
constexpr Control kPrintPreviewContinue{"printPreviewContinueButton", 144, 560, eUiStatePrintPreview};
constexpr Control kPrintEmail{"printEmailField", 254, 118, eUiStatePrintAccount};
constexpr Control kPrintName{"printNameField", 254, 182, eUiStatePrintAccount};
constexpr Control kPrintAddress{"printAddressField", 254, 246, eUiStatePrintAccount};
constexpr Control kPrintPostCode{"printPostCodeField", 254, 310, eUiStatePrintAccount};
constexpr Control kPrintCity{"printCityField", 254, 374, eUiStatePrintAccount};
constexpr Control kPrintState{"printStateField", 758, 118, eUiStatePrintAccount};
constexpr Control kPrintDistrict{"printDistrictField", 758, 182, eUiStatePrintAccount};
constexpr Control kPrintPhone{"printPhoneField", 758, 246, eUiStatePrintAccount};
constexpr Control kPrintCountry{"printCountrySelector", 758, 310, eUiStatePrintAccount};
constexpr Control kPrintExpress{"printExpressCheck", 758, 356, eUiStatePrintAccount};
constexpr Control kPrintAccountContinue{"printAccountContinueButton", 900, 556, eUiStatePrintAccount};
// The recap's total is the price region of its pictures.
constexpr Control kPrintTotal{"printTotalLabel", 638, 241, eUiStatePrintRecap};
constexpr Control kPrintPromoCode{"printPromoCodeField", 440, 340, eUiStatePrintRecap};
constexpr Control kPrintPromoApply{"printPromoCodeButton", 678, 340, eUiStatePrintRecap};
constexpr Control kPrintOrder{"printOrderButton", 638, 484, eUiStatePrintRecap};
constexpr Control kPrintPopupOk{"printPopupOkButton", 628, 368, eUiStatePrintPopup};

// The share screen.
// Its entry on the plan's bottom row, left of "publish"; in 3D right of it.
constexpr Control kShare{"shareButton", 560, 572, eUiStatePlan};
constexpr Control kShare3D{"shareButton", 776, 572, eUiState3D};
constexpr Control kShareBack{"shareBackButton", 72, 32, eUiStateShare};
constexpr Control kShareTake{"shareTakeButton", 96, 120, eUiStateShare};
constexpr Control kShareTakePlan{"shareTakePlanButton", 264, 120, eUiStateShare};
constexpr Control kShareRemove{"shareRemoveButton", 422, 120, eUiStateShare};
constexpr Control kShareRemoveAll{"shareRemoveAllButton", 570, 120, eUiStateShare};
constexpr Control kSharePrintSave{"sharePrintSaveButton", 131, 364, eUiStateShare};
constexpr Control kSharePrint{"sharePrintButton", 131, 412, eUiStateShare};
constexpr Control kShareObj{"shareObjButton", 385, 364, eUiStateShare};
constexpr Control kShareVr{"shareVrButton", 385, 412, eUiStateShare};
constexpr Control kShareSaveCopy{"shareSaveCopyButton", 639, 364, eUiStateShare};
constexpr Control kShareSupport{"shareSupportButton", 893, 364, eUiStateShare};
constexpr Control kShareAttachProject{"shareAttachProjectCheck", 893, 412, eUiStateShare};
// The strip's pictures lie in a row from the first, kScreenshotStep apart,
// each kScreenshotWidth by kScreenshotHeight.
constexpr Control kShareFirstScreenshot{"screenshotTile", 96, 210, eUiStateShareScreenshots};
constexpr int kScreenshotStep = 168;
constexpr int kScreenshotWidth = 160;
constexpr int kScreenshotHeight = 120;

// Walking, the sun's values and the project cards' menus.
constexpr Control kWalkForward{"walkForwardButton", 868, 340, eUiStateWalk};
constexpr Control kWalkTurnLeft{"walkTurnLeftButton", 816, 392, eUiStateWalk};
constexpr Control kWalkTurnRight{"walkTurnRightButton", 920, 392, eUiStateWalk};
constexpr Control kWalkBack{"walkBackButton", 868, 444, eUiStateWalk};
constexpr Control kWalkMoveStick{"walkMoveStick", 142, 400, eUiStateWalkSticks};
constexpr Control kWalkLookStick{"walkLookStick", 868, 400, eUiStateWalkSticks};
constexpr Control kDayTimeValue{"dayTimeValueLabel", 114, 536, eUiState3D};
constexpr Control kSeasonValue{"seasonValueLabel", 322, 536, eUiState3D};
// The first project's card (the grid's second tile) and its menu's entries.
constexpr Control kCardMenu{"cardMenuButton", 986, 150, eUiStateProjects};
constexpr Control kCardMenuRename{"cardMenuRename", 924, 188, eUiStateProjectsCardMenu};
constexpr Control kCardMenuDuplicate{"cardMenuDuplicate", 924, 228, eUiStateProjectsCardMenu};
constexpr Control kCardMenuDelete{"cardMenuDelete", 924, 268, eUiStateProjectsCardMenu};
constexpr Control kCardMenuDeselect{"cardMenuDeselect", 924, 308, eUiStateProjectsCardMenu};
constexpr Control kSortNameAToZ{"sortChoice2", 678, 155, eUiStateProjectsSortList};

constexpr Control kControls[] = {kSelectionTool, kTerrainTool, kRoomTool, kWallTool, kWireTool, kCommentTool,
                                 kSelectionTool3D, kPipetteTool, kUndo, kRedo, kViewSwitch, kViewSwitch3D, kOrbit,
                                 kWalk, kStoreyLabel, kStoreyUp, kStoreyDown, kStoreyDelete, kStoreyDeleteConfirm,
                                 kStoreyDeleteCancel, kCompass, kScaleBar, kWallThickness, kWallHeight,
                                 kWiresLength, kDayTime, kSeason, kSunPlay, kSunSpeed, kSettings, kSettingsClose,
                                 kUnitsMetres, kUnitsImperial, kRoomNames, kWallDimensions, kSnap, kMultiSelection,
                                 kCameraArrow, kCameraStick, kFov, kSkinLight, kSkinDark, kQualityLow, kQualityHigh,
                                 kAdvanced, kImportTexture, kTextureDelete, kTextureDeleteConfirm,
                                 kTextureDeleteCancel, kSelectionThicknessSlider, kSelectionThicknessField,
                                 kSelectionWallDimension, kSelectionAddPoint, kSelectionNameField, kSelectionCeiling,
                                 kSelectionScaling, kSelectionMirror, kSelectionCopy, kSelectionResetDimensions,
                                 kSelectionDelete, kSelectionDeselect, kSelectionAltitudeField3D,
                                 kCatalogueJoineries, kCatalogueFurniture, kCatalogueMaterials, kCatalogueClose,
                                 kCatalogueSearch, kCatalogueFirstCategory, kCatalogueFirstObject,
                                 kCatalogueFirstFound, kCatalogueFirstMaterial, kCatalogueFirstMaterialStar,
                                 // The project bar and the projects screen.
                                 kProjectName, kProjectArea, kSaveProject, kProjects, kNewProjectTile, kBackTile,
                                 kNewFolder, kImport, kAbout, kSortSelector, kSearch, kRename, kDuplicate, kDelete,
                                 kClearSelection, kFolderPath, kNameField, kNameConfirm, kNameCancel,
                                 kDeleteConfirm, kDeleteCancel, kAboutClose, kPublish, kGallery,
                                 // The gallery screen.
                                 kGalleryBack, kGalleryOpen,
                                 // The 3D-print order screens.
                                 kPrint3D, kPrintBack, kPrintPrevious, kPrintScale100, kPrintScale50,
                                 kPrintMaterialColor, kPrintMaterialPlain, kPrintPreviewContinue, kPrintEmail,
                                 kPrintName, kPrintAddress, kPrintPostCode, kPrintCity, kPrintState, kPrintDistrict,
                                 kPrintPhone, kPrintCountry, kPrintExpress, kPrintAccountContinue, kPrintTotal,
                                 kPrintPromoCode, kPrintPromoApply, kPrintOrder, kPrintPopupOk,
                                 // The share screen.
                                 kShare, kShare3D, kShareBack, kShareTake, kShareTakePlan, kShareRemove,
                                 kShareRemoveAll, kSharePrintSave, kSharePrint, kShareObj, kShareVr, kShareSaveCopy,
                                 kShareSupport, kShareAttachProject, kShareFirstScreenshot,
                                 // Walking, the sun's values, the project cards' menus.
                                 kWalkForward, kWalkTurnLeft, kWalkTurnRight, kWalkBack, kWalkMoveStick,
                                 kWalkLookStick, kDayTimeValue, kSeasonValue, kCardMenu, kCardMenuRename,
                                 kCardMenuDuplicate, kCardMenuDelete, kCardMenuDeselect, kSortNameAToZ};

// The part of the window no control may cover: the plan's drawing area
// (the settings panel, while open, stands over it).
constexpr int kFreeLeft = 290;
constexpr int kFreeTop = 190;
constexpr int kFreeRight = 710;
constexpr int kFreeBottom = 510;
} // namespace uilayout
} // namespace testsupport
