#include "windows/settingstab.h"
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/iinfo.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	namespace
	{
		const int PluginRole = Qt::UserRole + 1;
	}

	SettingsTab::SettingsTab (ICoreProxy_ptr proxy, QObject *owner, QWidget *parent)
	: QWidget { parent }
	, Proxy_ { std::move (proxy) }
	, Owner_ { owner }
	, Stack_ { new QStackedWidget }
	, Entries_ { new QListWidget }
	, Title_ { new QLabel }
	{
		const auto layout = new QVBoxLayout { this };
		layout->setContentsMargins (0, 0, 0, 0);
		layout->addWidget (Stack_);

		Entries_->setViewMode (QListView::IconMode);
		Entries_->setResizeMode (QListView::Adjust);
		Entries_->setIconSize ({ 48, 48 });
		Entries_->setGridSize ({ 128, 96 });
		Stack_->addWidget (Entries_);

		const auto page = new QWidget;
		PageLayout_ = new QVBoxLayout { page };
		PageLayout_->addWidget (Title_);
		Stack_->addWidget (page);

		connect (Entries_,
				&QListWidget::itemActivated,
				this,
				&SettingsTab::handleEntryActivated);
	}

	SettingsTab::~SettingsTab ()
	{
		// The page belongs to its plug-in.
		DetachShown ();
	}

	TabClassInfo SettingsTab::GetTabClassInfo () const
	{
		const auto info = qobject_cast<IInfo*> (Owner_);
		return
		{
			"org.Velnor.SettingsPane",
			tr ("Settings"),
			tr ("Velnor-wide settings dashboard"),
			info ? info->GetIcon () : QIcon {},
			0,
			TabClassFeatures { OpenOnRequest | SingleInstance }
		};
	}

	QObject* SettingsTab::GetOwnerPlugin () const
	{
		return Owner_;
	}

	void SettingsTab::Remove ()
	{
		emit remove (this);
	}

	QToolBar* SettingsTab::GetToolBar () const
	{
		return nullptr;
	}

	void SettingsTab::Initialize ()
	{
		Entries_->clear ();

		const auto pm = Proxy_ ? Proxy_->GetPluginsManager () : nullptr;
		if (!pm)
			return;

		for (const auto object : pm->GetAllRootsOfInterface<IHaveSettings*> ())
		{
			const auto info = qobject_cast<IInfo*> (object);
			if (!info)
				continue;

			const auto item = new QListWidgetItem { info->GetIcon (), info->GetName (), Entries_ };
			item->setToolTip (info->GetInfo ());
			item->setData (PluginRole, QVariant::fromValue<QObject*> (object));
		}
	}

	QObject* SettingsTab::GetShownPlugin () const
	{
		return Shown_;
	}

	QStringList SettingsTab::GetEntries () const
	{
		QStringList result;
		for (int i = 0; i < Entries_->count (); ++i)
			result << Entries_->item (i)->text ();
		return result;
	}

	void SettingsTab::DetachShown ()
	{
		if (ShownDialog_)
		{
			PageLayout_->removeWidget (ShownDialog_.get ());
			ShownDialog_->hide ();
			ShownDialog_->setParent (nullptr);
		}
		ShownDialog_.reset ();
		Shown_ = nullptr;
	}

	void SettingsTab::showSettingsFor (QObject *plugin)
	{
		const auto ihs = qobject_cast<IHaveSettings*> (plugin);
		if (!ihs)
			return;

		DetachShown ();

		const auto info = qobject_cast<IInfo*> (plugin);
		Title_->setText (tr ("Settings for %1").arg (info ? info->GetName () : QString {}));

		ShownDialog_ = ihs->GetSettingsDialog ();
		if (ShownDialog_)
		{
			PageLayout_->addWidget (ShownDialog_.get (), 1);
			ShownDialog_->show ();
		}
		Shown_ = plugin;
		Stack_->setCurrentIndex (1);
	}

	void SettingsTab::handleEntryActivated (QListWidgetItem *item)
	{
		showSettingsFor (item->data (PluginRole).value<QObject*> ());
	}
}
