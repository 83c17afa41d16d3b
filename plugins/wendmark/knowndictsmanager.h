#pragma once

#include <map>
#include <QObject>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;
class QStringListModel;
class QFileSystemWatcher;

namespace Velnor::Util
{
	class BaseSettingsManager;
}

namespace Velnor::Wendmark
{
	/** The installed Hunspell dictionaries, the enabled languages and the primary one.
	 *
	 * Dictionaries are searched in the user directory first, then in the system
	 * directories in their order; the first directory holding a language wins.
	 */
	class KnownDictsManager : public QObject
	{
		Q_OBJECT

		Util::BaseSettingsManager& Settings_;
		const QString LocalPath_;
		const QStringList SystemPaths_;

		QStandardItemModel * const Model_;
		QStringList Languages_;
		std::map<QString, QString> Language2Path_;
		QStringListModel * const EnabledModel_;
		QFileSystemWatcher * const Watcher_;
	public:
		/** The user directory and the system directories end in "/".
		 */
		KnownDictsManager (Util::BaseSettingsManager& settings,
				const QString& localPath,
				const QStringList& systemPaths);

		/** The application directory's "myspell/", then Debian's "/usr/share/hunspell/".
		 */
		static QStringList GetDefaultSystemPaths ();

		QStandardItemModel* GetModel () const;
		QStringListModel* GetEnabledModel () const;

		/** The user directory, searched first. */
		const QString& GetLocalPath () const;

		/** The enabled languages, the primary one first if it is enabled.
		 */
		QStringList GetLanguages () const;

		/** The dictionary's path without extension, or a null string for a language
		 * without a known dictionary.
		 */
		QString GetDictPath (const QString& language) const;
	public slots:
		void rebuildDictsModel ();
		void handleItemChanged (QStandardItem *item);
		void reemitLanguages ();
	signals:
		void languagesChanged (const QStringList& languages);
	};
}
