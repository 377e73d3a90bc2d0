#pragma once

#include <QString>

namespace engine3D
{
// The printable-model exporter of the print mode. For now it declares the
// delivery address that the order client, the exporter and the print
// wrapper exchange.
class PrintableObjExporter
{
public:
    // A delivery address with the order service's validation errors for each
    // of its values.
    struct Address
    {
        // Index of the address's country in the order client's country list.
        int countryIndex = 0;
        // The service's id of the address; -1 while the service has none.
        int id = -1;
        QString phoneNumber;
        QString name;
        QString address;
        QString postalCode;
        QString city;
        QString province;
        QString district;
        // The service's errors for each value above (texts joined with ", ").
        QString phoneNumberError;
        QString nameError;
        QString addressError;
        QString postalCodeError;
        QString cityError;
        QString provinceError;
        QString districtError;
        // The general message and all field errors of the last refused request.
        QString message;
        QString errors;
    };
};
} // namespace engine3D
