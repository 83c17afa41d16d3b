/*
 * Gives code under test a core made of fake managers. The plug-ins manager is settled first,
 * because the entity manager is built on it. For tags and network access, a pointer set by the
 * test wins over the proxy's own object; the other public pointers are returned as they are, null
 * included.
 */
#include "fakecoreproxy.h"
#include <QNetworkAccessManager>
#include "fakeentitymanager.h"
#include "fakepluginsmanager.h"
#include "faketagsmanager.h"

namespace Velnor::TestSupport
{
	// PM_ reads OwnPM_ and EM_ reads PM_, which works only because the members are declared in
	// that order in the class. A manager passed in is borrowed and has to outlive the proxy.
	FakeCoreProxy::FakeCoreProxy (FakePluginsManager *pm)
	: OwnPM_ { pm ? nullptr : new FakePluginsManager }
	, PM_ { pm ? pm : OwnPM_.get () }
	, EM_ { std::make_unique<FakeEntityManager> (PM_) }
	, TM_ { std::make_unique<FakeTagsManager> () }
	{
	}

	// Defined here, where the fakes are complete types; the header only declares them, which is
	// not enough for unique_ptr to delete them.
	FakeCoreProxy::~FakeCoreProxy () = default;

	std::shared_ptr<FakeCoreProxy> FakeCoreProxy::Make (FakePluginsManager *pm)
	{
		return std::make_shared<FakeCoreProxy> (pm);
	}

	FakePluginsManager* FakeCoreProxy::GetFakePluginsManager () const
	{
		return PM_;
	}

	FakeEntityManager* FakeCoreProxy::GetFakeEntityManager () const
	{
		return EM_.get ();
	}

	FakeTagsManager* FakeCoreProxy::GetFakeTagsManager () const
	{
		return TM_.get ();
	}

	void FakeCoreProxy::SetNetworkAccessManager (QNetworkAccessManager *nam)
	{
		NAM_ = nam;
	}

	void FakeCoreProxy::SetShuttingDown (bool shuttingDown)
	{
		ShuttingDown_ = shuttingDown;
	}

	QNetworkAccessManager* FakeCoreProxy::GetNetworkAccessManager () const
	{
		if (NAM_)
			return NAM_;
		// Made on the first call and kept, so later calls return the same object. Setting a null
		// manager brings the proxy back to this one.
		if (!OwnNAM_)
			OwnNAM_ = std::make_unique<QNetworkAccessManager> ();
		return OwnNAM_.get ();
	}

	IShortcutProxy* FakeCoreProxy::GetShortcutProxy () const
	{
		return ShortcutProxy_;
	}

	QModelIndex FakeCoreProxy::MapToSource (const QModelIndex&) const
	{
		return {};
	}

	Util::BaseSettingsManager* FakeCoreProxy::GetSettingsManager () const
	{
		return SettingsManager_;
	}

	IIconThemeManager* FakeCoreProxy::GetIconThemeManager () const
	{
		return IconThemeManager_;
	}

	IColorThemeManager* FakeCoreProxy::GetColorThemeManager () const
	{
		return ColorThemeManager_;
	}

	IRootWindowsManager* FakeCoreProxy::GetRootWindowsManager () const
	{
		return RootWindowsManager_;
	}

	ITagsManager* FakeCoreProxy::GetTagsManager () const
	{
		return TagsManager_ ? TagsManager_ : TM_.get ();
	}

	QStringList FakeCoreProxy::GetSearchCategories () const
	{
		return {};
	}

	int FakeCoreProxy::GetID ()
	{
		// The first ID is 1 and then 2, 3 and so on; since FreeID () does nothing, a freed number
		// is not handed out again.
		return ++LastID_;
	}

	void FakeCoreProxy::FreeID (int)
	{
	}

	IPluginsManager* FakeCoreProxy::GetPluginsManager () const
	{
		return PM_;
	}

	IEntityManager* FakeCoreProxy::GetEntityManager () const
	{
		return EM_.get ();
	}

	QString FakeCoreProxy::GetVersion () const
	{
		return QStringLiteral ("0.6.70");
	}

	void FakeCoreProxy::UpdateIconset (QAction*) const
	{
	}

	bool FakeCoreProxy::IsShuttingDown () const
	{
		return ShuttingDown_;
	}
}
