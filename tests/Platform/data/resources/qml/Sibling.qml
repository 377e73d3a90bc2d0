import QtQuick 2.15

Item {
    property string text: "from the sibling file"
}
