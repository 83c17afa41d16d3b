import QtQuick 2.5

Rectangle {
    id: rootRect

    signal closeRequested()
    signal itemUnhideRequested(string itemClass)

    readonly property int itemHeight: 48

    width: 420
    height: Math.min(480, header.height + itemsView.contentHeight + 12)
    radius: 6
    focus: true

    gradient: Gradient {
        GradientStop { position: 0; color: colorProxy.color_TextView_TopColor }
        GradientStop { position: 1; color: colorProxy.color_TextView_BottomColor }
    }
    border.color: colorProxy.color_TextBox_BorderColor

    Keys.onEscapePressed: rootRect.closeRequested()

    Item {
        id: header
        objectName: "header"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 28

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Hidden items")
            font.bold: true
            color: colorProxy.color_TextView_TitleTextColor
        }

        Rectangle {
            id: closeButton
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 3
            color: closeArea.containsMouse ?
                    colorProxy.color_ToolButton_HoveredTopColor :
                    "transparent"

            Image {
                anchors.fill: parent
                anchors.margins: 2
                source: "image://ThemeIcons/window-close/16"
            }

            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: rootRect.closeRequested()
            }
        }
    }

    ListView {
        id: itemsView
        objectName: "itemsView"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        clip: true
        model: unhideListModel

        delegate: Rectangle {
            id: itemRect
            objectName: "item_" + itemClass
            width: itemsView.width
            height: rootRect.itemHeight
            radius: 4
            color: itemArea.containsMouse ?
                    colorProxy.setAlpha(colorProxy.color_TextBox_HighlightTopColor, 0.6) :
                    "transparent"

            Image {
                id: itemIconImage
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                source: itemIcon ? "image://ThemeIcons/" + itemIcon + "/32" : ""
            }

            Column {
                anchors.left: itemIconImage.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    width: parent.width
                    text: itemName
                    elide: Text.ElideRight
                    color: colorProxy.color_TextView_TitleTextColor
                }

                Text {
                    width: parent.width
                    text: itemDescr ? itemDescr : ""
                    elide: Text.ElideRight
                    font.pointSize: 8
                    color: colorProxy.color_TextView_Aux1TextColor
                }
            }

            MouseArea {
                id: itemArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: rootRect.itemUnhideRequested(itemClass)
            }
        }
    }
}
