// The summary of the current project for the upload pages. Every value is
// inside a string literal; numbers are read back from their text.
(function () {
    var project = {
        name: '%%1%%',
        indoorArea: Number('%%2%%'),
        outdoorArea: Number('%%3%%'),
        levels: Number('%%4%%'),
        rooms: Number('%%5%%'),
        otherObjects: Number('%%6%%'),
        distinctOtherObjects: Number('%%7%%'),
        windows: Number('%%8%%'),
        doors: Number('%%9%%'),
        stairs: Number('%%10%%'),
        openings: Number('%%11%%'),
        protoVersion: Number('%%12%%'),
        originalProjectId: '%%13%%',
        creatorId: '%%14%%',
        galleryId: '%%15%%',
        workingTime: Number('%%16%%'),
        contributors: '%%17%%',
        dataVersion: '%%18%%',
        vrChecks: JSON.parse("%%19%%")
    };
    window.projectSummary = project;
    if (typeof window.setProjectData === 'function')
        window.setProjectData(project);
})();
