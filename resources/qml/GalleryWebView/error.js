// The gallery's state when it cannot be reached: the localised message
// alone on the page.
(function () {
    var message = '%%1%%';
    if (!document.body)
        document.documentElement.appendChild(document.createElement('body'));
    document.body.innerHTML = '';
    var box = document.createElement('div');
    box.id = 'galleryError';
    box.style.cssText = 'position:absolute;left:10%;right:10%;top:40%;text-align:center;' +
        'font-family:sans-serif;font-size:18px;color:#404040;';
    box.textContent = message;
    document.body.appendChild(box);
})();
