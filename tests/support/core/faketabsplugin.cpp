/*
 * Offers a configurable list of tab classes and records each open request. With OpenTabs_ set, a
 * request looks its class up through FindClass () and announces a new FakeTab by signal. The tab
 * keeps its class info and owner for later queries.
 */
#include "faketabsplugin.h"

namespace Velnor::TestSupport
{
	FakeTabsPlugin::FakeTabsPlugin (const QByteArray& id, const QString& name,
			TabClasses_t classes, QObject *parent)
	: FakePlugin { id, name, parent }
	, Classes_ { std::move (classes) }
	{
	}

	TabClasses_t FakeTabsPlugin::GetTabClasses () const
	{
		return Classes_;
	}

	void FakeTabsPlugin::TabOpenRequested (const QByteArray& tabClass)
	{
		Requested_ << tabClass;
		// The plug-in is passed as the tab's owner, not its parent widget. An unknown class still
		// opens a tab, with default info and that info's name.
		if (OpenTabs_)
			emit addNewTab (FindClass (tabClass).VisibleName_, new FakeTab { FindClass (tabClass), this });
	}

	TabClassInfo FakeTabsPlugin::FindClass (const QByteArray& tabClass) const
	{
		// The first match wins if a class is listed twice.
		for (const auto& info : Classes_)
			if (info.TabClass_ == tabClass)
				return info;
		return {};
	}

	QSet<QByteArray> FakeTabsSubPlugin::GetPluginClasses () const
	{
		return PluginClasses_;
	}

	FakeTab::FakeTab (const TabClassInfo& info, QObject *owner, QWidget *parent)
	: QWidget { parent }
	, Info_ { info }
	, Owner_ { owner }
	{
	}

	TabClassInfo FakeTab::GetTabClassInfo () const
	{
		return Info_;
	}

	QObject* FakeTab::GetOwnerPlugin () const
	{
		return Owner_;
	}

	void FakeTab::Remove ()
	{
		// Only counts the call: the tab neither deletes itself nor emits removeTab.
		++RemoveCalls_;
	}

	QToolBar* FakeTab::GetToolBar () const
	{
		return nullptr;
	}

	QList<QAction*> FakeTab::GetTabMenuActions () const
	{
		return MenuActions_;
	}

	TabClassInfo MakeTabClass (const QByteArray& tabClass, const QString& name,
			TabClassFeatures features, quint16 priority)
	{
		TabClassInfo info;
		info.TabClass_ = tabClass;
		info.VisibleName_ = name;
		info.Description_ = name + " tab";
		info.Priority_ = priority;
		info.Features_ = features;
		return info;
	}
}
