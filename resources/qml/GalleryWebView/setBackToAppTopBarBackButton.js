// On the upload pages the top bar's back icon returns to the application.
(function () {
    var back = document.getElementById('appTopBarBack');
    if (!back)
        return;
    back.onclick = function () {
        window.location.hash = 'go&key=close_gallery&value=' + Date.now();
    };
})();
