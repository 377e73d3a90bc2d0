// The application's bar at the top of every gallery page: its height, the
// back icon's size and margin in pixels, and the icon as Base64 SVG.
(function () {
    if (!document.body || document.getElementById('appTopBar'))
        return;
    var bar = document.createElement('div');
    bar.id = 'appTopBar';
    bar.style.cssText = 'position:fixed;left:0;top:0;right:0;z-index:2147483647;background:#ffffff;' +
        'box-shadow:0 1px 3px rgba(0,0,0,0.25);height:' + Number('%%1%%') + 'px;';
    var back = document.createElement('img');
    back.id = 'appTopBarBack';
    back.src = 'data:image/svg+xml;base64,%%4%%';
    back.style.cssText = 'position:absolute;cursor:pointer;left:' + Number('%%3%%') + 'px;top:' +
        Number('%%3%%') + 'px;width:' + Math.max(0, Number('%%2%%')) + 'px;height:' +
        Math.max(0, Number('%%2%%')) + 'px;';
    back.onclick = function () {
        if (window.history.length > 1)
            window.history.back();
        else
            window.location.hash = 'go&key=close_gallery&value=' + Date.now();
    };
    bar.appendChild(back);
    document.body.appendChild(bar);
    document.body.style.paddingTop = Number('%%1%%') + 'px';
})();
