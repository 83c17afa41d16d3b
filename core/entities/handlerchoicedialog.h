/*
 * Declares a dialog that gathers candidate plug-ins of two kinds, downloaders and entity handlers,
 * and answers which one was picked. A caller first offers candidates through the Add overloads,
 * then shows the dialog, and afterwards reads the choice and the save path through the getters.
 * Form groups the widget pointers, while the maps hold the candidates as plain pointers under
 * string keys.
 */
#pragma once

#include <QDialog>
#include <QMap>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace Velnor
{
	class IInfo;
	class IDownload;
	class IEntityHandler;
	class IPluginsManager;

	/** Lets the user pick the plug-in that receives an entity and, for a
	 * downloader, the directory to save to.
	 */
	class HandlerChoiceDialog : public QDialog
	{
		Q_OBJECT

		struct Form
		{
			QLabel *EntityLabel_;
			QLabel *DownloadersLabel_;
			QVBoxLayout *DownloadersLayout_;
			QLabel *HandlersLabel_;
			QVBoxLayout *HandlersLayout_;
			QComboBox *LocationsBox_;
			QPushButton *BrowseButton_;
		} Ui_;

		QButtonGroup *Buttons_;
		QMap<QString, IDownload*> Downloaders_;
		QMap<QString, IEntityHandler*> Handlers_;
		QMap<QString, IInfo*> Infos_;
		QString Suggestion_;
		IPluginsManager * const PM_;
	public:
		/** The plug-in manager finds the chosen plug-in by its identifier.
		 */
		HandlerChoiceDialog (const QString& text, IPluginsManager *pm, QWidget *parent = nullptr);
		~HandlerChoiceDialog () override;

		bool Add (const IInfo *info, IDownload *download);
		bool Add (const IInfo *info, IEntityHandler *handler);
		bool Add (QObject *plugin);

		void SetFilenameSuggestion (const QString& suggestion);

		QObject* GetSelected () const;
		QString GetFilename ();

		int NumChoices () const;
		IDownload* GetDownload ();
		IEntityHandler* GetEntityHandler ();
		QList<IEntityHandler*> GetAllEntityHandlers ();
		IDownload* GetFirstDownload ();
		IEntityHandler* GetFirstEntityHandler ();
	private:
		QRadioButton* AddCommon (const IInfo *info, const QString& addedAs);
		QStringList GetPluginSavePaths (const QString& plugin) const;
	public slots:
		void populateLocationsBox ();
	private slots:
		/* The double underscore fits Qt's on_object_signal naming for an object called
		   BrowseButton_, so renaming either side breaks a match made by name. */
		void on_BrowseButton__released ();
	};
}
