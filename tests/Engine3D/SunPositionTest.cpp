#include "Engine3D/DayTimeSimulation.h"

#include <gtest/gtest.h>

#include <libnova/julian_day.h>
#include <libnova/solar.h>
#include <libnova/transform.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>

using engine3D::DayTimeSimulation;

namespace
{
double degrees(double radians)
{
    return radians * 180.0 / M_PI;
}

// The difference of two directions in degrees, in (-180, 180].
double angleBetween(double a, double b)
{
    double difference = std::fmod(a - b, 360.0);
    if (difference > 180.0)
        difference -= 360.0;
    if (difference <= -180.0)
        difference += 360.0;
    return difference;
}
} // namespace

TEST(SunPosition, DayNumbersCountFromTheStartOf2000)
{
    const struct
    {
        int32_t dayOfYear;
        int32_t dayNumber;
    } cases[] = {{0, 4384}, {30, 4414}, {31, 4415}, {59, 4443}, {60, 4444}, {61, 4445}, {172, 4556}, {365, 4749}};
    for (const auto& c : cases)
        EXPECT_EQ(DayTimeSimulation::dayNumber(c.dayOfYear), c.dayNumber) << "day " << c.dayOfYear;
    // One more per day through every month boundary, 29 February included.
    for (int32_t day = 1; day <= 365; ++day)
        EXPECT_EQ(DayTimeSimulation::dayNumber(day), DayTimeSimulation::dayNumber(day - 1) + 1) << "day " << day;
}

TEST(SunPosition, NoonInJuneAtAKnownPlace)
{
    const struct
    {
        int32_t day;
        double altitude;
        double azimuth;
    } cases[] = {{172, 1.1264, 3.2155}, {183, 1.1195, 3.1937}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.day);
        const DayTimeSimulation::SunPosition sun =
            DayTimeSimulation::computeSunPosition(c.day, 43200.0f, 48.85197f, 2.425938f);
        EXPECT_NEAR(sun.altitude, c.altitude, 1e-3);
        EXPECT_NEAR(sun.azimuth, c.azimuth, 1e-3);
    }
}

// Against libnova's solar ephemeris over seeded dates, times and places of
// 2012. The sun model takes its orbital elements at the start of the day, so
// the sun may stand a few tenths of a degree off; near the zenith and the
// nadir that moves the azimuth by many degrees. The azimuth is therefore
// compared as the arc it spans on the sky at the sun's height, and suns above
// 85 degrees, whose azimuth means little, are left out.
TEST(SunPosition, AgreesWithAnIndependentEphemeris)
{
    std::mt19937 random(20120621u);
    std::uniform_int_distribution<int32_t> days(0, 365);
    std::uniform_real_distribution<float> times(0.0f, 86400.0f);
    std::uniform_real_distribution<float> latitudes(-89.0f, 89.0f);
    std::uniform_real_distribution<float> longitudes(-180.0f, 180.0f);
    ln_date start{2012, 1, 1, 0, 0, 0.0};
    const double firstDay = ln_get_julian_day(&start);

    int compared = 0;
    int failures = 0;
    double worstAltitude = 0.0;
    double worstAzimuth = 0.0;
    while (compared < 2000)
    {
        const int32_t day = days(random);
        const float time = times(random);
        const float latitude = latitudes(random);
        const float longitude = longitudes(random);

        const double julianDay = firstDay + day + double(time) / 86400.0;
        ln_equ_posn equatorial{};
        ln_get_solar_equ_coords(julianDay, &equatorial);
        ln_lnlat_posn observer{double(longitude), double(latitude)};
        ln_hrz_posn horizontal{};
        ln_get_hrz_from_equ(&equatorial, &observer, julianDay, &horizontal);
        if (horizontal.alt >= 85.0)
            continue;
        ++compared;

        const DayTimeSimulation::SunPosition sun =
            DayTimeSimulation::computeSunPosition(day, time, latitude, longitude);
        // libnova counts the azimuth from the south through the west.
        const double altitudeError = std::fabs(degrees(sun.altitude) - horizontal.alt);
        const double azimuthError = std::fabs(angleBetween(degrees(sun.azimuth), horizontal.az + 180.0)) *
                                    std::cos(horizontal.alt * M_PI / 180.0);
        worstAltitude = std::max(worstAltitude, altitudeError);
        worstAzimuth = std::max(worstAzimuth, azimuthError);
        if ((altitudeError > 1.0 || azimuthError > 1.0) && ++failures <= 5)
            ADD_FAILURE() << "day " << day << " at " << time << " s, (" << latitude << ", " << longitude
                          << "): altitude " << degrees(sun.altitude) << " against " << horizontal.alt
                          << ", azimuth " << degrees(sun.azimuth) << " against " << horizontal.az + 180.0;
    }
    EXPECT_EQ(failures, 0);
    RecordProperty("worstAltitudeError", std::to_string(worstAltitude));
    RecordProperty("worstAzimuthError", std::to_string(worstAzimuth));
    std::cout << "worst errors: altitude " << worstAltitude << " deg, azimuth " << worstAzimuth << " deg\n";
}
