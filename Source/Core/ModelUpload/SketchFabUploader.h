#pragma once

#include "Platform/DownloadManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace core
{
class ServiceSettings;
}

namespace platform
{
class NetworkManager;
enum class NetworkStatusCode : int32_t;
} // namespace platform

// Publishes the current project as a textured model on the model-hosting
// service. It owns the working folder below the system temporary path, the
// colour table of the catalogue's textures (average colour, transparency and
// catalogue file name of each texture), prepares the exported OBJ and MTL
// for the service (catalogue texture names, alpha maps, at most 100
// materials) and posts them zipped with their textures. One run at a time;
// everything runs on the GUI thread.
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

    // Exports the current project's scene into the working folder, rewrites
    // it for the service, zips the OBJ and MTL, gathers the textures the MTL
    // names (texture cache, then the project archive, then the content
    // server) and posts the archive. True once the upload or the texture
    // downloads before it are under way; the outcome then reaches the result
    // callback. False, logged, without a current project, while an earlier
    // run is pending, without the hosting service's settings, or when the
    // export or the zipping of the OBJ and MTL fails: no callback follows.
    bool exportAndUpload();
    // Adds the gathered textures to the archive: cached files as they are,
    // project-archive images re-encoded in the format the MTL name asks for.
    // A texture that cannot be read or added is logged and left out.
    void zipExport();
    // Completes the archive and posts it with the model's details. False,
    // logged, when the archive cannot be read back or the request cannot be
    // sent; no callback follows then.
    bool upload();
    // The completion of the request: reads the model's "uid" and "uri" from
    // the reply (empty texts on failure), deletes the OBJ, MTL and archive,
    // and calls the result callback.
    void onUploadFinished(platform::NetworkStatusCode status, const std::string& message, int32_t httpStatus,
                          const std::string& reasonPhrase, const std::string& body);
    // A run has started and its reply has not arrived yet.
    bool isUploadPending() const { return mUploadPending; }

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
    // Looks the missing textures up in the project archive and queues the
    // rest for download from the settings' content server.
    void gatherTextures(const std::set<std::string>& missing, const core::ServiceSettings& settings);
    // upload(), ending the run when it could not be sent.
    void uploadOrEndRun();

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
    // The run's project and services, fixed when it starts: closing or
    // switching the project while textures download does not change what
    // is sent.
    std::string mProjectName;
    std::string mProjectArchive;
    std::string mHostingBase;
    std::string mHostingToken;
    // From a run's start to its reply: a second run would overwrite the
    // working files and the download queue of the first.
    bool mUploadPending = false;
};
