// The outcome of a model upload: the model's id and address on the hosting
// service, both "undefined" when the upload failed.
(function () {
    var uid = '%%1%%';
    var uri = '%%2%%';
    if (typeof window.modelUploaded === 'function')
        window.modelUploaded(uid, uri);
})();
