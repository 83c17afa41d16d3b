/*
 * Builds the four timeline tab classes and opens their pages, either on a plain request or from
 * recover data. Init fills the class fields and the list that pairs a class with its opener.
 * GetTabClasses and TabOpenRequested walk that list, while RecoverTabs compares the class fields
 * directly. Pages from both ways pass through AddTab, which announces them by signals. Init must
 * run first, since the list and the fields are empty until then.
 */
#include "plugin.h"
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "core.h"
#include "recoverdata.h"
#include "twitterpage.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tolvek::Kestrun
{
	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("tolvek_kestrun");

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (&XmlSettingsManager::Instance (), "tolvekkestrunsettings.xml");

		Core::Instance ().SetProxy (proxy);

		// A class id is the plug-in's id plus the suffix, so "_home" gives
		// "org.Velnor.Tolvek.Kestrun_home". The suffixes must stay such that no id begins with
		// another, because RecoverTabs compares by prefix.
		const auto make = [this] (const char *suffix, const QString& name, const QString& description,
				TabClassFeatures features)
		{
			return TabClassInfo { GetUniqueID () + suffix, name, description, GetIcon (), 2, features };
		};
		HomeTC_ = make ("_home", tr ("Own timeline"), tr ("Own Twitter timeline"), OpenOnRequest);
		UserTC_ = make ("_user", tr ("User timeline"), tr ("Arbitrary Twitter user timeline"), NoTabFeatures);
		SearchTC_ = make ("_search", tr ("Search timeline"), tr ("Search result timeline"), NoTabFeatures);
		FavoriteTC_ = make ("_favorites", tr ("Favorite twits"), tr ("Favorite statuses timeline"), NoTabFeatures);

		const auto openHome = [this] (const TabClassInfo& tc)
		{
			AddTab (new TwitterPage { tc, this, FMHomeTimeline, {} }, tc);
		};
		// The list holds copies, so a class field changed after this point would differ from its
		// entry. The empty openers below test as false, which is how TabOpenRequested knows a
		// class it must not open.
		TabClasses_.append ({ HomeTC_, openHome });
		TabClasses_.append ({ UserTC_, {} });
		TabClasses_.append ({ SearchTC_, {} });
		TabClasses_.append ({ FavoriteTC_, {} });
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tolvek.Kestrun";
	}

	QString Plugin::GetName () const
	{
		return "Tolvek Kestrun";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Simple twitter client.");
	}

	QIcon Plugin::GetIcon () const
	{
		static const QIcon icon { "vnicons:/plugins/tolvek/kestrun/resources/images/kestrun.svg" };
		return icon;
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_TOLVEK_PROTOCOL };
	}

	TabClasses_t Plugin::GetTabClasses () const
	{
		TabClasses_t result;
		for (const auto& pair : TabClasses_)
			result << pair.first;
		return result;
	}

	void Plugin::TabOpenRequested (const QByteArray& tabClass)
	{
		// A class with an empty opener leaves the loop early and ends in the same warning as an id
		// that is not in the list.
		for (const auto& [tc, opener] : TabClasses_)
		{
			if (tc.TabClass_ != tabClass)
				continue;
			// Only the home class opens on request; the others come with their parameters.
			if (!opener)
				break;
			opener (tc);
			return;
		}
		qWarning () << Q_FUNC_INFO << "unknown tab class" << tabClass;
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	void Plugin::RecoverTabs (const QList<TabRecoverInfo>& infos)
	{
		for (const auto& info : infos)
		{
			// Unreadable data comes back with an empty class, matches none of the four and ends in
			// the warning; the remaining infos are still handled.
			const auto& data = ReadRecoverData (info.Data_);
			const auto& tabClass = data.TabClass_;
			// Every string starts with an empty one, so without the isEmpty check a class field
			// that is not filled yet would match any data.
			const auto is = [&tabClass] (const TabClassInfo& tc)
			{
				return !tc.TabClass_.isEmpty () && tabClass.startsWith (QString::fromUtf8 (tc.TabClass_));
			};

			const auto& params = data.Params_;
			// The home timeline takes the path of a plain request, so parameters stored with it
			// are dropped.
			if (is (HomeTC_))
				TabOpenRequested (HomeTC_.TabClass_);
			else if (is (UserTC_))
				OpenTimeline (UserTC_, tr ("User %1").arg (params.value ("screen_name")), FMUserTimeline, params);
			else if (is (SearchTC_))
				OpenTimeline (SearchTC_, tr ("Search") + params.value ("q"), FMSearchResult, params);
			else if (is (FavoriteTC_))
				OpenTimeline (FavoriteTC_, tr ("@%1 favorites").arg (params.value ("screen_name")), FMFavorites, params);
			else
				qWarning () << Q_FUNC_INFO << "unknown context" << info.Data_;
		}
	}

	bool Plugin::HasMatchingTab (const QByteArray&) const
	{
		return false;
	}

	void Plugin::OpenTimeline (const TabClassInfo& tc, const QString& title,
			FeedMode mode, const KQOAuthParameters& params)
	{
		if (title.isEmpty ())
			return;
		AddTab (new TwitterPage { tc, this, mode, params }, tc);
	}

	void Plugin::AddTab (TwitterPage *page, const TabClassInfo& tc)
	{
		// Connected before the page is announced, so a removal set off by one of the signals below
		// is already passed on.
		connect (page,
				&TwitterPage::removeTab,
				this,
				&Plugin::removeTab);
		// The new tab has to be announced first, as the icon and raise signals refer to a page the
		// receiver must know by then.
		emit addNewTab (tc.VisibleName_, page);
		emit changeTabIcon (page, tc.Icon_);
		emit raiseTab (page);
	}
}
