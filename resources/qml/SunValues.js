.pragma library

// The sun panel's values as a user reads them: the time of day of a day
// factor (0 is midnight, 1 the next one) as hours and minutes, and the
// month of a year factor (the share of the year gone since 1 January).

function dayTimeText(factor) {
    var minutes = Math.round(Math.min(1, Math.max(0, factor)) * 24 * 60) % (24 * 60)
    var hours = Math.floor(minutes / 60)
    minutes = minutes % 60
    return hours + ":" + (minutes < 10 ? "0" : "") + minutes
}

// The localisation key of the month: "PLAN_EDITOR_MONTH_1" to "_12".
function monthKey(factor) {
    var day = Math.floor(Math.min(1, Math.max(0, factor)) * 365.25)
    // Any year without 29 February counts the days as the sun's year does.
    var date = new Date(2001, 0, 1 + Math.min(day, 364))
    return "PLAN_EDITOR_MONTH_" + (date.getMonth() + 1)
}
