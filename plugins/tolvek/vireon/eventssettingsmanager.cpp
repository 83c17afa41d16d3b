/*
 * Keeps a two-column item model as the single source of truth for event kinds and colours, and
 * derives the stored array, the map of switched-on kinds and the list of kinds still free from it.
 * The constructor fills the model from the store or from defaults. Each later request or check box
 * toggle changes the model first, then saves and rebuilds the map, whose change signal tells
 * listeners to read it again.
 */
#include "eventssettingsmanager.h"
#include <QSettings>
#include <QStandardItemModel>
#include <QtDebug>
#include <interfaces/pz/constants.h>
#include <util/util/settingsarray.h>
#include <util/util/signature.h>
#include <util/xpc/pznames.h>
#include <xsd/datasourceroles.h>
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Vireon
{
	namespace
	{
		// Both loading and saving use this name; under another one an existing table would not be
		// found and the defaults would load.
		const QString ArrayName = QStringLiteral ("Events");

		QColor MakeColor (const QString& name)
		{
			QColor colour;
			colour.setNamedColor (name);
			return colour;
		}

		/** What an add or modify request gives as the colour: a QColor, a value that
		 * converts to one, or an invalid colour.
		 */
		QColor RequestedColor (const QVariantList& values)
		{
			return values.value (1).value<QColor> ();
		}

		void SetColorCell (QStandardItem *item, const QColor& colour)
		{
			// The text is also the stored form of the colour: saving and rebuilding read it back
			// from here. "green" becomes "#008000"; the name has no alpha part, so transparency is
			// lost.
			item->setText (colour.name ());
			item->setForeground (QBrush { colour, Qt::SolidPattern });
		}
	}

	EventsSettingsManager::EventsSettingsManager (XmlSettingsManager& settings, QObject *parent)
	: QObject { parent }
	, Settings_ { settings }
	, Model_ { new QStandardItemModel { this } }
	{
		// The column order is fixed throughout: the event with its ID and check box in 0, the
		// colour in 1. Requests carry their values in the same order.
		Model_->setHorizontalHeaderLabels ({ tr ("Event"), tr ("Color") });
		Model_->setHeaderData (0, Qt::Horizontal, DataSources::DataFieldType::Enum, DataSources::FieldTypeRole);
		Model_->setHeaderData (0, Qt::Horizontal, true, DataSources::FieldFlagRole);
		Model_->setHeaderData (1, Qt::Horizontal, DataSources::DataFieldType::Color, DataSources::FieldTypeRole);

		connect (Model_,
				&QStandardItemModel::itemChanged,
				this,
				&EventsSettingsManager::handleItemChanged);

		LoadSettings ();
	}

	QAbstractItemModel* EventsSettingsManager::GetModel () const
	{
		return Model_;
	}

	QMap<QString, QColor> EventsSettingsManager::GetEnabledEvents () const
	{
		return EnabledEvents_;
	}

	const QStringList& EventsSettingsManager::GetOfferedEvents ()
	{
		static const QStringList offered
		{
			PZ::TypeIMMUCMessage,
			PZ::TypeIMIncomingMessage,
			PZ::TypeIMMUCHighlightMessage,
			PZ::TypeIMStatusChange,
			PZ::TypeIMEventTune,
			PZ::TypeIMEventMood,
			PZ::TypeIMEventActivity,
			PZ::TypeIMEventLocation
		};
		return offered;
	}

	// Adds one row but neither saves nor rebuilds, which is left to the caller, so that loading
	// many rows announces one change. An empty ID adds nothing.
	void EventsSettingsManager::AppendRow (const QString& eventId, const QColor& colour, bool enabled)
	{
		if (eventId.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "empty event ID";
			return;
		}

		// The cell shows the type's display name, while the ID goes into its own role, because
		// saving and rebuilding need the ID itself.
		const auto eventItem = new QStandardItem { Util::PZ::GetTypeName (eventId) };
		eventItem->setEditable (false);
		eventItem->setData (eventId, EventIdRole);
		eventItem->setCheckable (true);
		eventItem->setCheckState (enabled ? Qt::Checked : Qt::Unchecked);

		// Both cells are filled before they join the model, so these setters do not reach
		// handleItemChanged and cause a save.
		const auto colorItem = new QStandardItem;
		colorItem->setEditable (false);
		SetColorCell (colorItem, colour);

		Model_->appendRow ({ eventItem, colorItem });
	}

	void EventsSettingsManager::LoadSettings ()
	{
		const auto settings = Settings_.GetSettings ();
		// Saving writes the array's size even for no rows, so a table the user has emptied still
		// counts as stored and the defaults do not return.
		if (!settings->childGroups ().contains (ArrayName))
		{
			LoadDefaults ();
			return;
		}

		// Only the entries the store holds: its count may be anything.
		const auto& indices = Util::GetStoredArrayIndices (*settings, ArrayName);
		settings->beginReadArray (ArrayName);
		for (const auto i : indices)
		{
			settings->setArrayIndex (i);
			AppendRow (settings->value ("Event").toString (),
					MakeColor (settings->value ("Color").toString ()),
					settings->value ("IsEnabled").toBool ());
		}
		settings->endArray ();

		RebuildEnabledEvents ();
		UpdateEventChoices ();
	}

	// The defaults are not written to the store here; the first change to the table saves them
	// with the rest.
	void EventsSettingsManager::LoadDefaults ()
	{
		AppendRow (PZ::TypeIMMUCMessage, MakeColor ("green"), true);
		AppendRow (PZ::TypeIMIncomingMessage, MakeColor ("magenta"), true);
		AppendRow (PZ::TypeIMMUCHighlightMessage, MakeColor ("red"), true);
		AppendRow (PZ::TypeIMStatusChange, MakeColor ("cyan"), false);

		RebuildEnabledEvents ();
		UpdateEventChoices ();
	}

	void EventsSettingsManager::RebuildEnabledEvents ()
	{
		EnabledEvents_.clear ();
		for (int i = 0; i < Model_->rowCount (); ++i)
		{
			const auto eventItem = Model_->item (i, 0);
			if (eventItem->data (Qt::CheckStateRole).toInt () != Qt::Checked)
				continue;
			// Should two checked rows hold the same ID, the lower one's colour wins.
			EnabledEvents_ [eventItem->data (EventIdRole).toString ()] = MakeColor (Model_->item (i, 1)->text ());
		}

		// Emitted only once the map is complete, since listeners call GetEnabledEvents in
		// response.
		emit eventsSettingsChanged ();
	}

	// Offers only kinds that have no row yet, checked or not. With the four default rows in place,
	// tune, mood, activity and location are left. It has to run again whenever rows come or go.
	void EventsSettingsManager::UpdateEventChoices ()
	{
		auto left = GetOfferedEvents ();
		for (int i = 0; i < Model_->rowCount (); ++i)
			left.removeOne (Model_->item (i, 0)->data (EventIdRole).toString ());

		QVariantList choices;
		for (const auto& kind : left)
			choices << QVariantMap { { "Name", Util::PZ::GetTypeName (kind) }, { "ID", kind } };
		Model_->setHeaderData (0, Qt::Horizontal, choices, DataSources::FieldValuesRole);
	}

	void EventsSettingsManager::saveSettings ()
	{
		const auto settings = Settings_.GetSettings ();
		settings->beginWriteArray (ArrayName, Model_->rowCount ());
		for (int i = 0; i < Model_->rowCount (); ++i)
		{
			settings->setArrayIndex (i);
			const auto eventItem = Model_->item (i, 0);
			settings->setValue ("IsEnabled", eventItem->checkState () == Qt::Checked);
			settings->setValue ("Event", eventItem->data (EventIdRole).toString ());
			settings->setValue ("Color", Model_->item (i, 1)->text ());
		}
		settings->endArray ();
	}

	void EventsSettingsManager::addRequested (const QString&, const QVariantList& values)
	{
		const auto& colour = RequestedColor (values);
		const auto& eventId = values.value (0).toString ();
		AppendRow (eventId, colour, true);

		saveSettings ();
		RebuildEnabledEvents ();
		UpdateEventChoices ();
	}

	// Changes the colour alone: the kind in the values is ignored and the check state stays, so
	// the free choices need no update.
	void EventsSettingsManager::modifyRequested (const QString&, int row, const QVariantList& values)
	{
		const auto colorItem = Model_->item (row, 1);
		if (!colorItem)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no such row"
					<< row;
			return;
		}

		// Not a toggle of the row's check box: saved and rebuilt once below.
		disconnect (Model_,
				&QStandardItemModel::itemChanged,
				this,
				&EventsSettingsManager::handleItemChanged);
		// Setting the text and the brush are separate changes to the item, and each could trigger
		// a save of its own while connected.
		SetColorCell (colorItem, RequestedColor (values));
		connect (Model_,
				&QStandardItemModel::itemChanged,
				this,
				&EventsSettingsManager::handleItemChanged);

		saveSettings ();
		RebuildEnabledEvents ();
	}

	void EventsSettingsManager::removeRequested (const QString&, const QModelIndexList& indexes)
	{
		for (const auto& index : indexes)
			Model_->removeRow (index.row ());

		saveSettings ();
		RebuildEnabledEvents ();
		UpdateEventChoices ();
	}

	// A toggled check box changes which kinds are on but not which have rows, so the choices are
	// left alone.
	void EventsSettingsManager::handleItemChanged ()
	{
		saveSettings ();
		RebuildEnabledEvents ();
	}
}
