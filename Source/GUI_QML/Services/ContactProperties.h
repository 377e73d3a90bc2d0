#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <string>

namespace qml
{
// The device owner's contact card as QML reads it, for prefilling an
// address form. Filled by the platform wrapper only; QML reads the object
// again when the wrapper's contactChanged arrives, so the property signals
// are never emitted.
class ContactProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lastname READ lastname NOTIFY lastnameChanged)
    Q_PROPERTY(QString firstname READ firstname NOTIFY firstnameChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(QString street READ street NOTIFY streetChanged)
    Q_PROPERTY(QString city READ city NOTIFY cityChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString postalCode READ postalCode NOTIFY postalCodeChanged)
    Q_PROPERTY(QString country READ country NOTIFY countryChanged)
    Q_PROPERTY(QString isoCountry READ isoCountry NOTIFY isoCountryChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY phoneChanged)
    Q_PROPERTY(QString subLocality READ subLocality NOTIFY subLocalityChanged)

public:
    explicit ContactProperties(QObject* parent = nullptr);

    // Every field from the card's value under its key ("Lastname",
    // "Firstname", "Email", "Street", "City", "State", "PostalCode",
    // "Country", "ISOCountry", "Phone", "SubLocality"), UTF-8; a missing key
    // empties its field.
    void fill(const std::map<std::string, std::string>& card);

    QString lastname() const { return mLastname; }
    QString firstname() const { return mFirstname; }
    QString email() const { return mEmail; }
    QString street() const { return mStreet; }
    QString city() const { return mCity; }
    QString state() const { return mState; }
    QString postalCode() const { return mPostalCode; }
    QString country() const { return mCountry; }
    QString isoCountry() const { return mIsoCountry; }
    QString phone() const { return mPhone; }
    QString subLocality() const { return mSubLocality; }

signals:
    void lastnameChanged();
    void firstnameChanged();
    void emailChanged();
    void streetChanged();
    void cityChanged();
    void stateChanged();
    void postalCodeChanged();
    void countryChanged();
    void isoCountryChanged();
    void phoneChanged();
    void subLocalityChanged();

private:
    QString mLastname;
    QString mFirstname;
    QString mEmail;
    QString mStreet;
    QString mCity;
    QString mState;
    QString mPostalCode;
    QString mCountry;
    QString mIsoCountry;
    QString mPhone;
    QString mSubLocality;
};
} // namespace qml
