/*
 * Copies a contact card into the fields QML reads; each fill replaces all of them, so nothing of
 * an earlier card remains.
 */
#include "GUI_QML/Services/ContactProperties.h"

namespace qml
{
ContactProperties::ContactProperties(QObject* parent) : QObject(parent) {}

void ContactProperties::fill(const std::map<std::string, std::string>& card)
{
    // Looks up with find, since operator[] inserts missing keys and so does not compile on a const
    // map.
    const auto valueOf = [&card](const char* key) {
        const auto found = card.find(key);
        return found == card.end() ? QString() : QString::fromStdString(found->second);
    };
    mLastname = valueOf("Lastname");
    mFirstname = valueOf("Firstname");
    mEmail = valueOf("Email");
    mStreet = valueOf("Street");
    mCity = valueOf("City");
    mState = valueOf("State");
    mPostalCode = valueOf("PostalCode");
    mCountry = valueOf("Country");
    mIsoCountry = valueOf("ISOCountry");
    mPhone = valueOf("Phone");
    mSubLocality = valueOf("SubLocality");
}
} // namespace qml
