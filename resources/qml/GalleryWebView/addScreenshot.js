// One screenshot of the 3D view for the upload page, as a JPEG data URL
// (empty when the image could not be read).
(function () {
    var image = '%%1%%';
    if (typeof window.addScreenshot === 'function')
        window.addScreenshot(image === '' ? '' : 'data:image/jpeg;base64,' + image);
})();
