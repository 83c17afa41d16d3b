/*
 * Serves icons of the current theme from a cache and puts them on actions, buttons and tabs whose
 * dynamic properties name them. The Update methods first call SyncIconSet, which notices a changed
 * "IconSet" setting, switches the theme and tells the registered handlers. Qt's global icon theme
 * is used under a shared mutex, while the cache has its own read-write lock. ManageWidget does the
 * first pass over a widget and leaves later children to ChildActionEventFilter.
 */
#include "themes/iconthemeengine.h"
#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QMutexLocker>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <util/sys/iconthemelock.h>
#include <util/sys/paths.h>
#include <xsd/basesettingsmanager.h>
#include "themes/childactioneventfilter.h"

namespace Velnor
{
	namespace
	{
		// Gives a null icon if the name, or an off name that was asked for, is not in the theme,
		// so a pair is never half built.
		QIcon BuildIcon (const QString& name, const QString& offName)
		{
			QMutexLocker locker { &Util::GetIconThemeMutex () };

			if (!QIcon::hasThemeIcon (name))
				return {};
			if (offName.isEmpty ())
				return QIcon::fromTheme (name);
			if (!QIcon::hasThemeIcon (offName))
				return {};

			// A theme icon takes no pixmaps of its own, so both states become pixmaps.
			const auto& onIcon = QIcon::fromTheme (name);
			const auto& offIcon = QIcon::fromTheme (offName);
			QIcon icon;
			// Every size on offer is copied: 16 and 22 for the on icon and 16 for the off icon
			// make three pixmaps.
			for (const auto& size : onIcon.availableSizes ())
				icon.addPixmap (onIcon.pixmap (size), QIcon::Normal, QIcon::On);
			for (const auto& size : offIcon.availableSizes (QIcon::Normal, QIcon::Off))
				icon.addPixmap (offIcon.pixmap (size, QIcon::Normal, QIcon::On), QIcon::Normal, QIcon::Off);
			return icon;
		}
	}

	IconThemeEngine::IconThemeEngine (Util::BaseSettingsManager& settings,
			const QString& defaultIconSet,
			const QString& programIconsDir,
			QObject *parent)
	: QObject { parent }
	, Settings_ { settings }
	, DefaultIconSet_ { defaultIconSet }
	{
		const auto timer = new QTimer { this };
		connect (timer,
				&QTimer::timeout,
				this,
				&IconThemeEngine::flushCaches);
		// The cache is emptied once a minute. Icons already set on widgets stay, as each holds its
		// own shared copy.
		timer->start (60000);

		const auto& userIcons = Util::CreateIfNotExists ("icons").absolutePath ();
		{
			QMutexLocker locker { &Util::GetIconThemeMutex () };
			QIcon::setThemeSearchPaths ({ userIcons, programIconsDir });
		}

		// Reads back the search paths set just above, so it cannot run earlier.
		FindIconSets ();
	}

	QStringList IconThemeEngine::ListIconSets () const
	{
		return IconSets_;
	}

	QIcon IconThemeEngine::GetIcon (const QString& name, const QString& offName)
	{
		const auto& key = qMakePair (name, offName);
		{
			// The block ends the read lock before the write lock is taken below; a QReadWriteLock
			// cannot be upgraded, and the thread would wait for itself.
			QReadLocker locker { &IconCacheLock_ };
			const auto pos = IconCache_.constFind (key);
			if (pos != IconCache_.constEnd ())
				return *pos;
		}

		const auto& icon = BuildIcon (name, offName);
		// A null icon is not cached, so a missing name is looked up again on the next request.
		if (icon.isNull ())
			return icon;

		QWriteLocker locker { &IconCacheLock_ };
		IconCache_ [key] = icon;
		return icon;
	}

	void IconThemeEngine::UpdateIconset (const QList<QAction*>& actions)
	{
		SyncIconSet ();

		for (const auto action : actions)
		{
			// Actions of a submenu are not in the list passed in, so they are reached by
			// recursion, to any depth.
			if (const auto menu = action->menu ())
				UpdateIconset (menu->actions ());

			// Only actions that ask for it are watched; eventFilter then sets their icon again
			// when a property changes.
			if (action->property ("WatchActionIconChange").toBool ())
				action->installEventFilter (this);

			if (action->property ("ActionIcon").isValid ())
				SetIcon (action);
		}
	}

	void IconThemeEngine::ManageWidget (QObject *widget)
	{
		UpdateIconset (widget->findChildren<QAction*> ());
		UpdateButtonIcons (widget->findChildren<QPushButton*> ());
		UpdateTabIcons (widget->findChildren<QTabWidget*> ());

		// The widget owns the filter, which goes with it. The filter holds a reference to this
		// engine, so the engine has to outlive the widget's events.
		widget->installEventFilter (new ChildActionEventFilter { *this, widget });
	}

	void IconThemeEngine::RegisterChangeHandler (const std::function<void ()>& handler)
	{
		Handlers_ << handler;
	}

	void IconThemeEngine::UpdateTabIcons (const QList<QTabWidget*>& tabWidgets)
	{
		SyncIconSet ();

		for (const auto tabWidget : tabWidgets)
		{
			// Names are matched to tabs by position: "home search" gives tab 0 "home" and tab 1
			// "search". A doubled space does not shift them.
			const auto& names = tabWidget->property ("TabIcons").toString ().split (' ', Qt::SkipEmptyParts);
			for (int i = 0; i < names.size (); ++i)
				tabWidget->setTabIcon (i, GetIcon (names.at (i), {}));
		}
	}

	void IconThemeEngine::UpdateButtonIcons (const QList<QPushButton*>& buttons)
	{
		SyncIconSet ();

		for (const auto button : buttons)
			if (button->property ("ActionIcon").isValid ())
				SetIcon (button);
	}

	bool IconThemeEngine::eventFilter (QObject *object, QEvent *event)
	{
		// Reacts to any dynamic property, not just the icon names. Returning false lets the action
		// receive the event too.
		if (event->type () == QEvent::DynamicPropertyChange)
			if (const auto action = qobject_cast<QAction*> (object))
				SetIcon (action);
		return false;
	}

	void IconThemeEngine::FindIconSets ()
	{
		IconSets_.clear ();

		QStringList paths;
		{
			QMutexLocker locker { &Util::GetIconThemeMutex () };
			paths = QIcon::themeSearchPaths ();
		}

		for (const auto& path : paths)
		{
			const QDir dir { path };
			for (const auto& entry : dir.entryList (QDir::Dirs, QDir::Unsorted))
				if (QFile::exists (dir.filePath (entry + "/index.theme")))
					IconSets_ << entry;
		}
	}

	void IconThemeEngine::SyncIconSet ()
	{
		auto iconSet = Settings_.property ("IconSet").toString ();
		if (iconSet.isEmpty ())
			iconSet = DefaultIconSet_;
		if (iconSet == OldIconSet_)
			return;

		{
			QMutexLocker locker { &Util::GetIconThemeMutex () };
			QIcon::setThemeName (iconSet);
		}
		// Cache keys hold icon names but not the set, so old entries would keep serving the
		// previous theme.
		flushCaches ();
		// Stored before the handlers run: one that calls an Update method comes back here and must
		// find the set unchanged, or the calls would never end.
		OldIconSet_ = iconSet;

		for (const auto& handler : Handlers_)
			handler ();
	}

	template<typename T>
	void IconThemeEngine::SetIcon (T *object)
	{
		const auto& name = object->property ("ActionIcon").toString ();
		const auto& offName = object->property ("ActionIconOff").toString ();
		object->setIcon (static_cast<IIconThemeManager*> (this)->GetIcon (name, offName));
	}

	// The template body is visible in this source file only, so each type that other files use
	// needs a line here, as ChildActionEventFilter does for QToolButton.
	template void IconThemeEngine::SetIcon (QAction*);
	template void IconThemeEngine::SetIcon (QPushButton*);
	template void IconThemeEngine::SetIcon (QToolButton*);

	void IconThemeEngine::flushCaches ()
	{
		QWriteLocker locker { &IconCacheLock_ };
		IconCache_.clear ();
	}
}
