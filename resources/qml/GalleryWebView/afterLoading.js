// Run once a gallery page has loaded: the application bar's height, then
// the application's own page settings.
(function () {
    var barHeight = Number('%%1%%');
    if (typeof window.onApplicationLoaded === 'function')
        window.onApplicationLoaded(barHeight);
    %%2%%
})();
