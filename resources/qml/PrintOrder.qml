import QtQuick 2.15
import QtQuick.Controls 2.15
import EditionModeState 1.0

// The 3D-print order over the engine's view, one screen per step of the
// order: the preview of the printed house in the 3D view with its settings,
// the account and the delivery address, the recap with the price and the
// promo code, and the payment page. The steps are the print order's own
// (printableObjExporter.previewStep); the screen only shows them and asks
// for the next one. "back" leaves the order for the plan from any step.
Item {
    id: screen
    objectName: "printOrderScreen"

    // The step shown: 0 preview, 1 account, 2 recap, 3 and 4 payment.
    readonly property int step: printableObjExporter.previewStep
    readonly property bool busy: printableObjExporter.priceRequestRunning
                                 || application.exportFor3DPrintProgressVisibility
    readonly property bool entering: application.editionMode === EditionModeState.EditionModeStateTransition2DToPrint3D
                                     || application.editionMode === EditionModeState.EditionModeStateTransition3DToPrint3D
    // The checkout page of the last order shows in the embedded view; else
    // the system browser took it.
    property bool checkoutInView: false
    property string checkoutUrl: ""
    property bool browserOpened: false
    // Set once the screen is on its way out.
    property bool leaving: false

    // The screen is done; its loader lets it go.
    signal closed()

    function open() {
        console.log("Print order shown")
        application.activateEditionModePrint3D()
    }

    // Back to the plan: the order's requests are cut off, its steps start
    // over, and the view leaves the print preview.
    function back() {
        if (leaving)
            return
        leaving = true
        printableObjExporter.stopRunningTasks()
        printableObjExporter.previewStep = 0
        if (application.editionMode !== EditionModeState.EditionModeStateEditionMode2D)
            application.switchEditionMode()
        console.log("Print order left")
        closed()
    }

    // The room lists of the preview, read again from the order.
    function refreshRooms() {
        printableObjExporter.retrieveRoomSets()
        printableObjExporter.retrieveRooms()
    }

    // A room or room set left out or taken back: the last refusal's
    // message goes, and comes back when this one is refused too.
    function exclude(change) {
        printableObjExporter.oneRoomRequired = false
        change()
    }

    // The step before the one shown; the payment goes back to the recap.
    function previous() {
        printableObjExporter.previewStep = Math.min(step, 3) - 1
    }

    onStepChanged: console.log("Print order step shown: " + step)

    // The bar of every step: the way back, the step's title, what runs.
    Rectangle {
        x: 8
        y: 8
        width: screen.width - 16
        height: 48
        color: "#f2ffffff"
        radius: 6
        border.color: "#c8c8c8"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Button {
            objectName: "printBackButton"
            x: 4
            y: 4
            width: 120
            height: 40
            focusPolicy: Qt.NoFocus
            enabled: !screen.entering
            text: qsTr("PRINT3D_BACK")
            onClicked: screen.back()
        }
        Button {
            objectName: "printPreviousButton"
            x: 128
            y: 4
            width: 120
            height: 40
            visible: screen.step > 0
            focusPolicy: Qt.NoFocus
            enabled: !printableObjExporter.priceRequestRunning
            text: qsTr("PRINT3D_PREVIOUS")
            onClicked: screen.previous()
        }
        Label {
            objectName: "printStepTitle"
            x: 256
            y: 4
            width: 220
            height: 40
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.bold: true
            text: qsTr(["PRINT3D_STEP_PREVIEW", "PRINT3D_STEP_ACCOUNT", "PRINT3D_STEP_RECAP", "PRINT3D_STEP_PAYMENT",
                        "PRINT3D_STEP_PAYMENT"][Math.max(0, Math.min(4, screen.step))])
        }
        Label {
            objectName: "printProgressLabel"
            x: 484
            y: 4
            width: 300
            height: 40
            visible: screen.busy
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            text: qsTr(printableObjExporter.progressText)
        }
        ProgressBar {
            objectName: "printProgressBar"
            x: 792
            y: 14
            width: parent.width - 800
            height: 20
            visible: screen.busy
            from: 0
            to: 100
            indeterminate: !application.exportFor3DPrintProgressVisibility
            value: application.exportFor3DPrintProgress
        }
    }

    // A panel's background, which keeps its clicks from the view below.
    component Panel: Rectangle {
        color: "#f2ffffff"
        radius: 6
        border.color: "#c8c8c8"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    // A two-way choice of the preview: the current side is highlighted, the
    // other one switches.
    component Choice: Button {
        width: 124
        height: 40
        focusPolicy: Qt.NoFocus
        enabled: !printableObjExporter.priceRequestRunning
    }

    // A warning of the preview, shown while its condition holds.
    component Warning: Label {
        width: 256
        wrapMode: Text.WordWrap
        color: "#b02020"
    }

    // The preview: its settings at the left, what is printed at the right,
    // the printed house in between.
    Panel {
        objectName: "printPreviewSettings"
        x: 8
        y: 64
        width: 272
        height: 528
        visible: screen.step === 0

        Label {
            x: 8
            y: 4
            text: qsTr("PRINT3D_SCALE")
        }
        Choice {
            objectName: "printScale100Button"
            x: 8
            y: 24
            text: qsTr("PRINT3D_SCALE_100")
            highlighted: printableObjExporter.isScaleSmall
            onClicked: {
                if (!printableObjExporter.isScaleSmall)
                    printableObjExporter.toggleScale()
            }
        }
        Choice {
            objectName: "printScale50Button"
            x: 140
            y: 24
            text: qsTr("PRINT3D_SCALE_50")
            highlighted: !printableObjExporter.isScaleSmall
            onClicked: {
                if (printableObjExporter.isScaleSmall)
                    printableObjExporter.toggleScale()
            }
        }
        Label {
            x: 8
            y: 72
            text: qsTr("PRINT3D_MATERIAL")
        }
        Choice {
            objectName: "printMaterialColorButton"
            x: 8
            y: 92
            text: qsTr("PRINT3D_MATERIAL_COLOR")
            highlighted: printableObjExporter.isMaterialColor
            onClicked: {
                if (!printableObjExporter.isMaterialColor)
                    printableObjExporter.toggleMaterial()
            }
        }
        Choice {
            objectName: "printMaterialPlainButton"
            x: 140
            y: 92
            text: qsTr("PRINT3D_MATERIAL_PLAIN")
            highlighted: !printableObjExporter.isMaterialColor
            onClicked: {
                if (printableObjExporter.isMaterialColor)
                    printableObjExporter.toggleMaterial()
            }
        }
        Label {
            objectName: "printSizeLabel"
            x: 8
            y: 140
            width: 256
            elide: Text.ElideRight
            text: qsTr("PRINT3D_SIZE") + " " + printableObjExporter.dimensionsString
        }

        Column {
            x: 8
            y: 168
            width: 256
            spacing: 6
            Warning {
                objectName: "printWallsTooThinLabel"
                visible: printableObjExporter.wallsTooThin
                text: qsTr("PRINT3D_WALLS_TOO_THIN")
            }
            Button {
                objectName: "printThickenWallsButton"
                width: 256
                height: 36
                visible: printableObjExporter.wallsTooThin
                focusPolicy: Qt.NoFocus
                text: qsTr("PRINT3D_THICKEN_WALLS")
                onClicked: printableObjExporter.thickenWalls()
            }
            Warning {
                objectName: "printModelWasCutLabel"
                visible: printableObjExporter.modelWasCut
                text: qsTr("PRINT3D_MODEL_WAS_CUT")
            }
            Warning {
                objectName: "printUnprintableAtScaleLabel"
                visible: printableObjExporter.unprintableProjectAtScale
                text: qsTr("PRINT3D_UNPRINTABLE_AT_SCALE")
            }
            Warning {
                objectName: "printUnprintableRoomsLabel"
                visible: printableObjExporter.unprintableRooms !== ""
                text: qsTr("PRINT3D_UNPRINTABLE_ROOMS") + " " + printableObjExporter.unprintableRooms
            }
            Warning {
                objectName: "printOneRoomRequiredLabel"
                visible: printableObjExporter.oneRoomRequired
                text: qsTr("PRINT3D_ONE_ROOM_REQUIRED")
            }
        }

        Label {
            objectName: "printPreviewPriceLabel"
            x: 8
            y: 400
            width: 256
            elide: Text.ElideRight
            font.bold: true
            text: qsTr("PRINT3D_PRICE") + " " + printableObjExporter.price
        }
        Label {
            objectName: "printPreviewDeliveryLabel"
            x: 8
            y: 428
            width: 256
            elide: Text.ElideRight
            text: qsTr("PRINT3D_DELIVERY_PRICE") + " " + printableObjExporter.deliveryPrice
        }
        Button {
            objectName: "printPreviewContinueButton"
            x: 8
            y: 472
            width: 256
            height: 48
            focusPolicy: Qt.NoFocus
            enabled: !printableObjExporter.priceRequestRunning && !screen.entering
                     && !printableObjExporter.wallsTooThin && !printableObjExporter.modelWasCut
            text: qsTr("PRINT3D_CONTINUE")
            onClicked: printableObjExporter.previewStep = 1
        }
    }

    // What is printed: the room sets to choose from, the rooms to leave
    // out, and the objects the print leaves out by itself.
    Panel {
        objectName: "printPreviewContents"
        x: screen.width - 304
        y: 64
        width: 296
        height: 528
        visible: screen.step === 0

        Label {
            x: 8
            y: 4
            visible: roomSets.count > 0
            text: qsTr("PRINT3D_ROOM_SETS")
        }
        ListView {
            id: roomSets
            objectName: "printRoomSetsList"
            x: 4
            y: 24
            width: 288
            height: roomSets.count > 0 ? 112 : 0
            clip: true
            model: roomSetsModel
            delegate: ItemDelegate {
                objectName: "printRoomSetRow"
                width: roomSets.width
                height: 28
                focusPolicy: Qt.NoFocus
                highlighted: model.isSelected
                text: model.roomSetIndex < 0 ? qsTr("PRINT3D_WHOLE_HOUSE")
                                             : qsTr("PRINT3D_ROOM_SET") + " " + (model.roomSetIndex + 1)
                onClicked: {
                    printableObjExporter.setCurrentRoomSet(model.roomSetIndex)
                    printableObjExporter.retrieveRoomSets()
                    printableObjExporter.retrieveRooms()
                }
            }
        }
        Label {
            x: 8
            y: roomSets.y + roomSets.height + 4
            text: qsTr("PRINT3D_ROOMS")
        }
        ListView {
            id: rooms
            objectName: "printRoomsList"
            x: 4
            y: roomSets.y + roomSets.height + 24
            width: 288
            height: 300 - roomSets.height
            clip: true
            model: roomsListModel
            delegate: Column {
                width: rooms.width
                // A set's first room brings the set's own check box.
                CheckBox {
                    objectName: "printRoomSetCheck"
                    visible: model.isFirstInSet && rooms.count > 1 && roomSets.count > 0
                    height: visible ? 28 : 0
                    focusPolicy: Qt.NoFocus
                    font.bold: true
                    text: qsTr("PRINT3D_ROOM_SET") + " " + (model.roomSetIndex + 1)
                    checked: !model.isRoomSetExcluded
                    onToggled: screen.exclude(function() { model.isRoomSetExcluded = !checked })
                }
                CheckBox {
                    objectName: "printRoomCheck"
                    x: 16
                    height: 28
                    focusPolicy: Qt.NoFocus
                    enabled: model.roomIsTogglable
                    text: model.roomName + "  " + model.roomSurface
                    checked: !model.isExcluded
                    onToggled: screen.exclude(function() { model.isExcluded = !checked })
                }
            }
        }
        Label {
            x: 8
            y: 356
            visible: excluded.count > 0
            text: qsTr("PRINT3D_EXCLUDED_OBJECTS")
        }
        ListView {
            id: excluded
            objectName: "printExcludedObjectsList"
            x: 4
            y: 376
            width: 288
            height: 148
            clip: true
            model: excludedObjectsModel
            delegate: Row {
                objectName: "printExcludedObjectRow"
                width: excluded.width
                height: 36
                spacing: 6
                Image {
                    width: 32
                    height: 32
                    sourceSize: Qt.size(32, 32)
                    fillMode: Image.PreserveAspectFit
                    source: model.thumbnail !== "" ? "file://" + model.thumbnail : ""
                }
                Label {
                    objectName: "printExcludedObjectReason"
                    width: excluded.width - 38
                    height: 32
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: qsTr(model.reason)
                }
            }
        }
    }

    // The account and the delivery address: each field writes the order's
    // own value as it is typed and shows what the service found wrong.
    component AddressField: Item {
        property alias label: caption.text
        property alias field: input
        property string value
        property string error
        signal edited(string text)
        width: 460
        height: 60
        Label {
            id: caption
            width: 200
            height: 20
            elide: Text.ElideRight
        }
        Label {
            x: 200
            width: 260
            height: 20
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            color: "#b02020"
            font.pixelSize: 12
            text: parent.error
        }
        TextField {
            id: input
            y: 20
            width: 460
            height: 36
            selectByMouse: true
            text: parent.value
            onTextEdited: parent.edited(text)
        }
    }

    Panel {
        objectName: "printAccount"
        x: 8
        y: 64
        width: screen.width - 16
        height: screen.height - 72
        visible: screen.step === 1

        Column {
            x: 16
            y: 16
            spacing: 4
            AddressField {
                field.objectName: "printEmailField"
                label: qsTr("PRINT3D_EMAIL")
                value: printableObjExporter.email
                error: printableObjExporter.emailError
                onEdited: printableObjExporter.email = text
            }
            AddressField {
                field.objectName: "printNameField"
                label: qsTr("PRINT3D_NAME")
                value: printableObjExporter.name
                error: printableObjExporter.nameError
                onEdited: printableObjExporter.name = text
            }
            AddressField {
                field.objectName: "printAddressField"
                label: qsTr("PRINT3D_ADDRESS")
                value: printableObjExporter.addressMain
                onEdited: printableObjExporter.addressMain = text
            }
            AddressField {
                field.objectName: "printPostCodeField"
                label: qsTr("PRINT3D_POST_CODE")
                value: printableObjExporter.postCode
                error: printableObjExporter.postCodeError
                onEdited: printableObjExporter.postCode = text
            }
            AddressField {
                field.objectName: "printCityField"
                label: qsTr("PRINT3D_CITY")
                value: printableObjExporter.city
                error: printableObjExporter.cityError
                onEdited: printableObjExporter.city = text
            }
        }
        Column {
            x: 520
            y: 16
            spacing: 4
            AddressField {
                field.objectName: "printStateField"
                label: qsTr("PRINT3D_STATE")
                value: printableObjExporter.countryState
                error: printableObjExporter.countryStateError
                onEdited: printableObjExporter.countryState = text
            }
            AddressField {
                field.objectName: "printDistrictField"
                label: qsTr("PRINT3D_DISTRICT")
                value: printableObjExporter.district
                error: printableObjExporter.districtError
                onEdited: printableObjExporter.district = text
            }
            AddressField {
                field.objectName: "printPhoneField"
                label: qsTr("PRINT3D_PHONE")
                value: printableObjExporter.phone
                error: printableObjExporter.phoneError
                onEdited: printableObjExporter.phone = text
            }
            Item {
                width: 460
                height: 60
                Label {
                    width: 200
                    height: 20
                    text: qsTr("PRINT3D_COUNTRY")
                }
                Label {
                    x: 200
                    width: 260
                    height: 20
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    color: "#b02020"
                    font.pixelSize: 12
                    text: printableObjExporter.countryError
                }
                ComboBox {
                    id: countries
                    objectName: "printCountrySelector"
                    y: 20
                    width: 460
                    height: 36
                    focusPolicy: Qt.NoFocus
                    model: countriesModel
                    textRole: "countryName"
                    currentIndex: printableObjExporter.selectedCountryIndex
                    onActivated: function(index) {
                        printableObjExporter.selectedCountryIndex = index
                        // Told in the log, for whoever drives the program from outside.
                        console.log("Print country chosen: " + countriesModel.getCode(index))
                    }
                }
            }
            CheckBox {
                objectName: "printExpressCheck"
                width: 460
                height: 40
                focusPolicy: Qt.NoFocus
                text: qsTr("PRINT3D_EXPRESS_DELIVERY") + " " + printableObjExporter.deliveryPriceExpress
                checked: printableObjExporter.expressDelivery
                onToggled: printableObjExporter.expressDelivery = checked
            }
        }
        Button {
            objectName: "printAccountContinueButton"
            x: parent.width - width - 16
            y: parent.height - height - 16
            width: 200
            height: 40
            focusPolicy: Qt.NoFocus
            enabled: !printableObjExporter.priceRequestRunning && printableObjExporter.email !== ""
            text: qsTr("PRINT3D_CONTINUE")
            onClicked: printableObjExporter.continueToRecap()
        }
    }

    // The recap: what the order costs, the promo code, and "order". A
    // price that no longer stands for the selection or the country is
    // asked again on arrival.
    component PriceLine: Item {
        property alias caption: captionLabel.text
        property alias amount: amountLabel.text
        property alias amountObjectName: amountLabel.objectName
        width: 468
        height: 28
        Label {
            id: captionLabel
            width: 260
            height: parent.height
            verticalAlignment: Text.AlignVCenter
        }
        Label {
            id: amountLabel
            x: 268
            width: 200
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
        }
    }

    Panel {
        id: recap
        objectName: "printRecap"
        x: 8
        y: 64
        width: screen.width - 16
        height: screen.height - 72
        visible: screen.step === 2

        function priceIfModified() {
            if (visible && printableObjExporter.wasModifiedRecently && !printableObjExporter.priceRequestRunning)
                printableObjExporter.askPrice(false, false)
        }
        onVisibleChanged: priceIfModified()

        Column {
            x: (parent.width - 484) / 2
            y: 24
            width: 484
            spacing: 4
            PriceLine {
                caption: qsTr("PRINT3D_UNIT_PRICE")
                amount: printableObjExporter.unitPrice
                amountObjectName: "printUnitPriceLabel"
            }
            PriceLine {
                caption: qsTr("PRINT3D_DELIVERY_PRICE")
                amount: printableObjExporter.deliveryPrice
                amountObjectName: "printDeliveryPriceLabel"
            }
            PriceLine {
                caption: qsTr("PRINT3D_VAT")
                amount: printableObjExporter.vat
                amountObjectName: "printVatLabel"
            }
            PriceLine {
                caption: qsTr("PRINT3D_PROMOCODE_REDUCTION")
                amount: printableObjExporter.totalPromoCode
                amountObjectName: "printPromoReductionLabel"
            }
            Rectangle {
                width: 468
                height: 1
                color: "#c8c8c8"
            }
            PriceLine {
                height: 40
                caption: qsTr("PRINT3D_TOTAL")
                amount: printableObjExporter.price
                amountObjectName: "printTotalLabel"
            }
        }
        Label {
            x: (parent.width - 484) / 2
            y: 236
            text: qsTr("PRINT3D_PROMOCODE")
        }
        TextField {
            objectName: "printPromoCodeField"
            x: (parent.width - 484) / 2
            y: 256
            width: 340
            height: 40
            selectByMouse: true
            text: printableObjExporter.promoCode
            onTextEdited: printableObjExporter.promoCode = text
        }
        Button {
            objectName: "printPromoCodeButton"
            x: (parent.width - 484) / 2 + 348
            y: 256
            width: 120
            height: 40
            focusPolicy: Qt.NoFocus
            enabled: !printableObjExporter.priceRequestRunning
            text: qsTr("PRINT3D_PROMOCODE_APPLY")
            onClicked: printableObjExporter.askPrice(false, false)
        }
        Label {
            objectName: "printOrderFailedLabel"
            x: (parent.width - 484) / 2
            y: 312
            width: 468
            visible: printableObjExporter.orderUploadFail
            wrapMode: Text.WordWrap
            color: "#b02020"
            text: qsTr("PRINT3D_ORDER_UPLOAD_FAILED")
        }
        // Not where the account's "continue" was: a second click of that
        // button would be taken as its double click, not as an order.
        Button {
            id: orderButton
            objectName: "printOrderButton"
            x: (parent.width - 484) / 2 + 268
            y: 400
            width: 200
            height: 40
            focusPolicy: Qt.NoFocus
            enabled: screen.step === 2 && !screen.busy && printableObjExporter.price !== ""
            text: qsTr("PRINT3D_ORDER")
            // Told in the log, for whoever drives the program from outside,
            // once the window shows it: the frame swapped after the change
            // draws the recap with its price and this button enabled.
            property bool placeableUntold: false
            onEnabledChanged: placeableUntold = enabled
            Connections {
                target: orderButton.placeableUntold ? application : null
                function onFrameSwappedCountChanged() {
                    orderButton.placeableUntold = false
                    console.log("Print order can be placed: " + printableObjExporter.price)
                }
            }
            onClicked: {
                printableObjExporter.orderUploadFail = false
                printableObjExporter.previewStep = 3
            }
        }
    }

    // The payment: the checkout page in the embedded view, or the word that
    // the browser took it.
    Panel {
        objectName: "printPayment"
        x: 0
        y: 64
        width: screen.width
        height: screen.height - 64
        visible: screen.step >= 3

        Label {
            objectName: "printBrowserOpenedLabel"
            anchors.centerIn: parent
            width: 600
            visible: !screen.checkoutInView
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("PRINT3D_BROWSER_OPENED")
        }
        Loader {
            id: checkout
            objectName: "printCheckoutLoader"
            anchors.fill: parent
            active: screen.checkoutInView
            source: "PrintPaymentPage.qml"
            onLoaded: item.show(screen.checkoutUrl)
        }
    }

    Connections {
        target: printableObjExporter
        function onWebViewUrlChanged(url) {
            // Only an order's checkout: the start of the order announces
            // its empty page too.
            if (screen.step !== 3 || !application.isWebViewAvailable())
                return
            screen.checkoutUrl = url
            screen.checkoutInView = true
            if (checkout.item)
                checkout.item.show(url)
        }
        function onPreviewStepChanged(step) {
            if (step !== 4)
                return
            // Back from the checkout page, or from the browser's page
            // after it was opened: the order is paid.
            if (screen.checkoutInView || screen.browserOpened)
                completedPopup.shown = true
            else
                screen.browserOpened = true
        }
        function onConsumePromoCodeChanged(consume) {
            if (consume)
                promoCodePopup.shown = true
        }
        // The preview's size is told once the preview is ready and after
        // each change of scale or material: the printed rooms change with
        // them.
        function onDimensionsStringChanged() {
            screen.refreshRooms()
        }
        // Told in the log, for whoever drives the program from outside.
        function onPriceChanged(price) {
            console.log("Print price: " + price)
        }
        function onNoInternetConnectionChanged(noConnection) {
            if (noConnection)
                noConnectionPopup.shown = true
        }
    }

    // The popups the order asks for.
    PrintPopup {
        objectName: "printErrorPopup"
        shown: printableObjExporter.genericPopupVisible
        title: printableObjExporter.genericPopupTitle
        text: printableObjExporter.genericPopupText
        onAccepted: printableObjExporter.genericPopupVisible = false
    }
    PrintPopup {
        objectName: "printPaymentPopup"
        shown: printableObjExporter.paymentPopupVisible
        title: printableObjExporter.paymentPopupTitle
        text: printableObjExporter.paymentPopupDescription
        okText: printableObjExporter.paymentPopupOkText
        // A refused or failed payment starts a new checkout; a completed
        // order goes back to the plan.
        onAccepted: {
            printableObjExporter.paymentPopupVisible = false
            if (screen.step === 0 || screen.step === 4)
                screen.back()
        }
    }
    PrintPopup {
        id: completedPopup
        objectName: "printCompletedPopup"
        title: qsTr("PRINT3D_ORDER_COMPLETED_TITLE")
        text: qsTr("PRINT3D_ORDER_COMPLETED")
        okText: qsTr("PRINT3D_BACK_TO_EDITION")
        onAccepted: {
            shown = false
            screen.back()
        }
    }
    PrintPopup {
        id: promoCodePopup
        objectName: "printPromoCodePopup"
        title: qsTr("PRINT3D_PROMOCODE_CONFIRM_TITLE")
        text: qsTr("PRINT3D_PROMOCODE_CONFIRM")
        okText: qsTr("PRINT3D_ORDER")
        cancelText: qsTr("PRINT3D_CANCEL")
        onAccepted: {
            shown = false
            printableObjExporter.previewStep = 3
        }
        onRejected: {
            shown = false
            printableObjExporter.consumePromoCode = false
        }
    }
    PrintPopup {
        id: noConnectionPopup
        objectName: "printNoConnectionPopup"
        // Without a configured service the connection is not what failed.
        title: qsTr(printableObjExporter.serviceNotConfigured ? "PRINT3D_NOT_CONFIGURED_TITLE"
                                                              : "PRINT3D_NO_INTERNET_TITLE")
        text: qsTr(printableObjExporter.serviceNotConfigured ? "PRINT3D_NOT_CONFIGURED" : "PRINT3D_NO_INTERNET")
        onAccepted: {
            shown = false
            screen.back()
        }
    }
}
