import QtQuick 2.15

Item {
    property string siblingText: sibling.text
    property int imageStatus: picture.status
    property int imageWidth: picture.sourceSize.width
    property int imageHeight: picture.sourceSize.height

    Sibling { id: sibling }
    Image { id: picture; source: "../images/pixels.png" }
}
