#pragma once

#include <functional>
#include <QObject>
#include <QHash>
#include <QPair>
#include <QReadWriteLock>
#include <QStringList>
#include <interfaces/core/iiconthememanager.h>

class QPushButton;
class QTabWidget;

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	class ChildActionEventFilter;

	/** Icons by name from the icon set chosen in "IconSet", for actions, buttons and
	 * tab widgets that name their icons in dynamic properties ("ActionIcon",
	 * "ActionIconOff", "TabIcons").
	 *
	 * The icon sets are the directories with an "index.theme" in ~/.velnor/icons/ and
	 * in the program's own icons directory, searched in that order. GetIcon () may be
	 * called from any thread; everything else runs in the GUI thread.
	 */
	class IconThemeEngine : public QObject
						  , public IIconThemeManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IIconThemeManager)

		friend class ChildActionEventFilter;

		Util::BaseSettingsManager& Settings_;
		const QString DefaultIconSet_;

		QString OldIconSet_;
		QStringList IconSets_;

		QReadWriteLock IconCacheLock_;
		QHash<QPair<QString, QString>, QIcon> IconCache_;

		QList<std::function<void ()>> Handlers_;
	public:
		/** @param settings the core settings, whose "IconSet" names the icon set.
		 * @param defaultIconSet the icon set used while "IconSet" is empty.
		 * @param programIconsDir the icon sets installed with the program.
		 */
		IconThemeEngine (Util::BaseSettingsManager& settings,
				const QString& defaultIconSet,
				const QString& programIconsDir,
				QObject *parent = nullptr);

		/** The icon sets found at construction, in discovery order.
		 */
		QStringList ListIconSets () const;

		QIcon GetIcon (const QString& name, const QString& offName = {}) override;
		void UpdateIconset (const QList<QAction*>& actions) override;
		void ManageWidget (QObject *widget) override;
		void RegisterChangeHandler (const std::function<void ()>& handler) override;

		void UpdateTabIcons (const QList<QTabWidget*>& tabWidgets);
		void UpdateButtonIcons (const QList<QPushButton*>& buttons);
	protected:
		bool eventFilter (QObject *object, QEvent *event) override;
	private:
		void FindIconSets ();
		void SyncIconSet ();

		template<typename T>
		void SetIcon (T *object);
	private slots:
		void flushCaches ();
	};
}
