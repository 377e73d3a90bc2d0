#pragma once

#include "Platform/DownloadManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace platform
{
class NetworkManager;
}

// Publishes the current project as a textured model on the model-hosting
// service. It owns the working folder below the system temporary path, the
// colour table of the catalogue's textures (average colour, transparency and
// catalogue file name of each texture), and prepares the exported OBJ and MTL
// for the service: catalogue texture names, alpha maps, and at most 100
// materials. Everything runs on the GUI thread.
class SketchFabUploader
{
public:
    // An sRGB colour, channels 0 to 255. The fourth component is the opacity
    // of the material made from the colour: 255 is opaque.
    struct Color
    {
        int32_t red = 255;
        int32_t green = 255;
        int32_t blue = 255;
        int32_t alpha = 255;

        // All four components, red first: distinct colours never share a key.
        bool operator<(const Color& other) const;
        bool operator==(const Color& other) const;
        bool operator!=(const Color& other) const { return !(*this == other); }
    };

    // One material block of the MTL file.
    struct Material
    {
        std::string name;
        // The colour map's file name (after mapping to the catalogue name);
        // empty for a plain-colour material.
        std::string texture;
        // The block's lines as they are written, each followed by "\n".
        std::string text;
        Color color;
        float opacity = 1.0f;
    };

    // Where the colour table tool reads its images, writes its check images
    // and writes the table.
    struct ColorTableLocations
    {
        std::string sourceFolder;
        std::string checkFolder;
        std::string tableFile;
    };

    using ResultCallback = std::function<void(const std::string& uid, const std::string& uri)>;

    // Builds the working paths, creates the working folder and reads the colour
    // table. A missing or unreadable table leaves the three colour maps empty.
    SketchFabUploader();
    // Deletes no file.
    ~SketchFabUploader();
    SketchFabUploader(const SketchFabUploader&) = delete;
    SketchFabUploader& operator=(const SketchFabUploader&) = delete;

    // Replaces the receiver of the upload outcomes.
    void setResultCallback(const ResultCallback& callback);

    // Rewrites the exported OBJ and MTL for the service: texture names mapped
    // to the catalogue's, alpha maps added, and more than 100 materials merged
    // by colour into at most 100. Fills the texture set; failures are logged
    // and leave the files as far as the run got.
    void rewriteObjAndMtl();

    // Developer tool: measures the average colour of every JPEG and PNG image
    // of the source folder and writes the colour table whole. Lists the images
    // whose table name differs from the file name in a warning popup.
    static void generateColorsForImages();
    static void generateColorsForImages(const ColorTableLocations& locations);
    // Beside the resource root: the development assets folder, its check
    // folder, and the table in the root's "Database" folder.
    static ColorTableLocations defaultColorTableLocations();

    const std::string& folder() const { return mFolder; }
    const std::string& zipPath() const { return mZipPath; }
    const std::string& objPath() const { return mObjPath; }
    const std::string& mtlPath() const { return mMtlPath; }
    const std::string& texturesFolder() const { return mTexturesFolder; }
    const std::map<std::string, Color>& textureColors() const { return mTextureColors; }
    const std::map<std::string, bool>& textureAlpha() const { return mTextureAlpha; }
    const std::map<std::string, std::string>& textureAliases() const { return mTextureAliases; }
    // The texture files that the rewritten MTL names.
    const std::set<std::string>& textures() const { return mTextures; }
    const std::map<std::string, std::string>& archiveTextures() const { return mArchiveTextures; }
    int32_t maxKeptMaterials() const { return mMaxKeptMaterials; }
    const ResultCallback& resultCallback() const { return mResultCallback; }

private:
    void readColorTable();

    std::string mFolder;
    std::string mZipPath;
    std::string mObjPath;
    std::string mMtlPath;
    std::string mTexturesFolder;
    std::map<std::string, Color> mTextureColors;
    std::map<std::string, bool> mTextureAlpha;
    std::map<std::string, std::string> mTextureAliases;
    std::set<std::string> mTextures;
    std::map<std::string, std::string> mArchiveTextures;
    int32_t mMaxKeptMaterials = 0;
    DownloadManager mDownloadManager;
    std::unique_ptr<platform::NetworkManager> mNetworkManager;
    ResultCallback mResultCallback;
};
