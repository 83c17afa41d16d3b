import QtQuick 2.5

Rectangle {
    id: rootRect

    gradient: Gradient {
        GradientStop { position: 0; color: colorProxy.color_TextView_TopColor }
        GradientStop { position: 1; color: colorProxy.color_TextView_BottomColor }
    }

    Text {
        id: stateText
        objectName: "stateText"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        height: 24
        verticalAlignment: Text.AlignVCenter
        font.bold: true
        color: colorProxy.color_TextView_TitleTextColor
        text: checkingState == "checking" ?
                (checkedListView.count ? qsTr("Missing releases") : qsTr("Checking...")) :
                qsTr("Choose the artists to check and press Start")
    }

    Column {
        id: artistsColumn
        anchors.top: stateText.bottom
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: Math.min(260, parent.width / 3)
        spacing: 4

        Row {
            spacing: 6
            height: 24

            Repeater {
                model: [ { name: "selectAllButton", label: qsTr("All"), all: true },
                         { name: "selectNoneButton", label: qsTr("None"), all: false } ]

                Rectangle {
                    objectName: modelData.name
                    width: 60
                    height: 22
                    radius: 3
                    color: colorProxy.color_ToolButton_TopColor
                    border.color: colorProxy.color_ToolButton_BorderColor

                    Text {
                        anchors.centerIn: parent
                        text: modelData.label
                        color: colorProxy.color_ToolButton_TextColor
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: modelData.all ? artistsModel.selectAll() : artistsModel.selectNone()
                    }
                }
            }
        }

        ListView {
            id: artistsListView
            objectName: "artistsListView"
            width: parent.width
            height: parent.height - 28
            clip: true
            model: artistsModel

            delegate: Item {
                objectName: "artistDelegate"
                width: artistsListView.width
                height: 26

                Rectangle {
                    id: scheduledBox
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 2
                    border.color: colorProxy.color_TextBox_BorderColor
                    color: scheduled ? colorProxy.color_TextBox_HighlightTopColor : "transparent"
                }

                Text {
                    anchors.left: scheduledBox.right
                    anchors.leftMargin: 6
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    color: colorProxy.color_TextView_TextColor
                    // Names come from the collection and the discography service: never markup.
                    textFormat: Text.PlainText
                    text: artistName + " (" + presentCount + ")" + (isChecked ? " \u2713" : "")
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: artistsModel.setArtistScheduled(artistId, !scheduled)
                }
            }
        }
    }

    ListView {
        id: checkedListView
        objectName: "checkedListView"
        anchors.top: stateText.bottom
        anchors.left: artistsColumn.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        clip: true
        spacing: 12
        model: checkedModel

        delegate: Rectangle {
            id: artistDelegate
            width: checkedListView.width
            height: 200
            radius: 4
            color: colorProxy.color_TextBox_TopColor
            border.color: colorProxy.color_TextBox_BorderColor

            property int delegateArtistId: artistId

            Image {
                id: artistImage
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 6
                width: 120
                height: 120
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: artistImageUrl
            }

            Text {
                anchors.left: artistImage.left
                anchors.top: artistImage.bottom
                anchors.topMargin: 4
                width: artistImage.width
                wrapMode: Text.Wrap
                font.bold: true
                color: colorProxy.color_TextBox_TitleTextColor
                // Names come from the collection and the discography service: never markup.
                textFormat: Text.PlainText
                text: artistName + "\n" + qsTr("%1 missing").arg(missingCount)
            }

            ListView {
                id: releasesView
                anchors.left: artistImage.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.margins: 6
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: releases

                delegate: Item {
                    objectName: "releaseDelegate"
                    width: 140
                    height: releasesView.height

                    Image {
                        id: releaseImage
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        width: 130
                        height: 130
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        source: releaseArt
                    }

                    Text {
                        anchors.top: releaseImage.bottom
                        anchors.topMargin: 2
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: colorProxy.color_TextBox_TextColor
                        // Names come from the collection and the discography service: never markup.
                        textFormat: Text.PlainText
                        text: releaseName + " (" + releaseYear + ")"
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: artistsModel.previewRelease(artistDelegate.delegateArtistId, index)
                    }
                }
            }
        }
    }
}
