/*
 * Connects the to-do manager to its host: Init sets up translations, settings, the core and the
 * tab class, and the other methods answer from that state. Entities raised by the core or by a tab
 * leave through the plugin's own gotEntity signal. Handle takes the opposite way and turns an
 * incoming entity into a stored task.
 */
#include "plugin.h"
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/core/itagsmanager.h>
#include <util/util/signature.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "core.h"
#include "storage/todoitem.h"
#include "todomanager.h"
#include "storage/todostorage.h"
#include "tab/todotab.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Dravik
{
	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("dravik", "velnor", "velnor");

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (&XmlSettingsManager::Instance (), "draviksettings.xml");

		auto& core = Core::Instance ();
		core.SetProxy (proxy);
		connect (&core,
				&Core::gotEntity,
				this,
				&Plugin::gotEntity);

		// Gives "org.Velnor.Dravik_todo", the id that TabOpenRequested compares against before it
		// makes a tab.
		TabClassInfo_.TabClass_ = GetUniqueID () + "_todo";
		TabClassInfo_.VisibleName_ = GetName ();
		TabClassInfo_.Description_ = GetInfo ();
		TabClassInfo_.Icon_ = GetIcon ();
		TabClassInfo_.Priority_ = 20;
		TabClassInfo_.Features_ = TabClassFeatures { OpenOnRequest } | SingleInstance | TabFeatureBit3;
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Dravik";
	}

	void Plugin::Release ()
	{
	}

	QString Plugin::GetName () const
	{
		return "Dravik";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("A simple GTD-compatible ToDo manager.");
	}

	QIcon Plugin::GetIcon () const
	{
		// Built on the first call and shared by later ones.
		static const QIcon icon { "vnicons:/dravik/resources/images/dravik.svg" };
		return icon;
	}

	TabClasses_t Plugin::GetTabClasses () const
	{
		return { TabClassInfo_ };
	}

	void Plugin::TabOpenRequested (const QByteArray& tabClass)
	{
		if (tabClass != TabClassInfo_.TabClass_)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown id"
					<< tabClass;
			return;
		}

		const auto tab = new TodoTab { TabClassInfo_, this };
		// The tab is announced before it is raised, since only a tab the receiver has been told of
		// can be brought to the front.
		emit addNewTab (TabClassInfo_.VisibleName_, tab);
		emit raiseTab (tab);

		connect (tab,
				&TodoTab::removeTab,
				this,
				&Plugin::removeTab);
		connect (tab,
				&TodoTab::gotEntity,
				this,
				&Plugin::gotEntity);
	}

	HandleTestResult Plugin::CouldHandle (const Entity& entity) const
	{
		// The match is all or nothing: 1000 for this exact type, 0 for another, whatever the
		// payload holds.
		return entity.Mime_ == "x-velnor/todo-item" ? 1000 : 0;
	}

	void Plugin::Handle (Entity entity)
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (entity.Payload_.toString ());
		item->SetComment (entity.Additional_.value ("TodoBody").toString ());

		const auto tm = Core::Instance ().GetProxy ()->GetTagsManager ();
		QStringList ids;
		for (const auto& name : entity.Additional_.value ("Tags").toStringList ())
			ids << tm->GetID (name);
		item->SetTagIDs (ids);

		// Comes last, so that the storage gets the item with its title, comment and tags already
		// set.
		Core::Instance ().GetTodoManager ()->GetTodoStorage ()->AddItem (item);
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}
}
