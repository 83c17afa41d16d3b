// Loads an arbitrary stored table of event kinds, then handles messenger notifications
// with arbitrary additional values and rebuilds the entries' activity icons.
//
// Input: byte 0 gives the rows written (0 to 15), byte 1 the stored size beside them
// (-1 to +2; rows 0 and byte 1 a multiple of 4: no table at all, the defaults), byte 2
// "FadeoutTime" (a signed byte), byte 3 "HidingThreshold". The rest, split at NUL bytes:
// three fields a row ("IsEnabled", "Event", "Color"), then five fields a notification
// (kind, category, source, sub-source, event type). A value's first character picks its
// form: 'm' missing, 'i' an int, 'l' a string list split at ',', 'b' bytes, else the whole
// field as a string.
//
// The table must hold only rows with an event ID, offer exactly the kinds it lacks, give
// enabled kinds from its checked rows and survive a save and a reload; rates must be
// numbers of at least 0; every icon must be a 22 x 22 circle inside its square.
#include <cmath>
#include <memory>
#include <optional>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSettings>
#include <QStandardItemModel>
#include <interfaces/pz/entityfields.h>
#include <interfaces/structures.h>
#include <interfaces/tolvek/tolvekcommon.h>
#include <xsd/datasourceroles.h>
#include <plugins/tolvek/vireon/entryeventsmanager.h>
#include <plugins/tolvek/vireon/eventssettingsmanager.h>
#include <plugins/tolvek/vireon/iconsmanager.h>
#include <plugins/tolvek/vireon/notificationrules.h>
#include <plugins/tolvek/vireon/xmlsettingsmanager.h>
#include "../fuzzsupport.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Vireon;

namespace
{
	constexpr int FieldsPerRow = 3;
	constexpr int FieldsPerNotification = 5;
	constexpr int MaxNotifications = 16;

	// Kept to the end of the process: libFuzzer leaves through exit ().
	XmlSettingsManager *Settings;
	QDateTime *Now;

	using Fuzz::MakeValue;

	void Put (QVariantMap& map, const QString& key, const QString& field)
	{
		if (const auto& value = MakeValue (field))
			map [key] = *value;
	}

	struct Row
	{
		bool Checked_;
		QString Id_;
		QString Color_;

		bool operator== (const Row& other) const
		{
			return Checked_ == other.Checked_ && Id_ == other.Id_ && Color_ == other.Color_;
		}
	};

	QList<Row> Rows (const QAbstractItemModel *model)
	{
		QList<Row> rows;
		for (int i = 0; i < model->rowCount (); ++i)
			rows.append ({
					model->index (i, 0).data (Qt::CheckStateRole).toInt () == Qt::Checked,
					model->index (i, 0).data (EventsSettingsManager::EventIdRole).toString (),
					model->index (i, 1).data ().toString ()
				});
		return rows;
	}

	void CheckTable (const EventsSettingsManager& events, int mostRows)
	{
		const auto& rows = Rows (events.GetModel ());
		VELNOR_FUZZ_CHECK (rows.size () <= mostRows);

		QStringList ids;
		QStringList checked;
		for (const auto& row : rows)
		{
			VELNOR_FUZZ_CHECK (!row.Id_.isEmpty ());
			ids << row.Id_;
			if (row.Checked_)
				checked << row.Id_;
		}
		for (const auto& id : events.GetEnabledEvents ().keys ())
			VELNOR_FUZZ_CHECK (checked.contains (id));
		for (const auto& id : checked)
			VELNOR_FUZZ_CHECK (events.GetEnabledEvents ().contains (id));

		QStringList offered;
		for (const auto& choice : events.GetModel ()->headerData (0, Qt::Horizontal, DataSources::FieldValuesRole).toList ())
			offered << choice.toMap ().value ("ID").toString ();
		for (const auto& kind : EventsSettingsManager::GetOfferedEvents ())
			VELNOR_FUZZ_CHECK (offered.contains (kind) != ids.contains (kind));
		VELNOR_FUZZ_CHECK (offered.size () <= EventsSettingsManager::GetOfferedEvents ().size ());
	}

	void CheckIcons (IconsManager& icons, int enabledKinds, const QByteArray& entryId)
	{
		const auto& list = icons.GetEntryIcons (entryId);
		VELNOR_FUZZ_CHECK (list.size () <= enabledKinds);
		const QRect circle { 6, 6, 10, 10 };
		for (const auto& icon : list)
		{
			const auto& image = icon.pixmap (IconsManager::IconSize, IconsManager::IconSize).toImage ();
			VELNOR_FUZZ_CHECK (image.size () == QSize (IconsManager::IconSize, IconsManager::IconSize));
			for (int x = 0; x < image.width (); ++x)
				for (int y = 0; y < image.height (); ++y)
					if (!circle.contains (x, y))
						VELNOR_FUZZ_CHECK (qAlpha (image.pixel (x, y)) == 0);
		}
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	qInstallMessageHandler (Fuzz::DropMessages);
	qputenv ("QT_QPA_PLATFORM", "offscreen");
	new QGuiApplication { *argc, *argv };
	QCoreApplication::setOrganizationName ("VelnorFuzz");
	QCoreApplication::setApplicationName ("vireonevents");
	Settings = new XmlSettingsManager;
	Now = new QDateTime { QDate { 2026, 3, 14 }, QTime { 12, 0 } };
	Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Fuzz::RequireInitialised ();
	if (size < 4)
		return 0;

	const int rowsWritten = data [0] % 16;
	const int skew = data [1] % 4 - 1;
	const bool writeTable = rowsWritten || data [1] % 4;
	const int storedSize = std::max (0, rowsWritten + skew);
	const auto fields = Fuzz::SplitArguments (data + 4, size - 4);

	Settings->FlushPendingWrites ();
	{
		const auto store = Settings->GetSettings ();
		store->clear ();
		if (writeTable)
		{
			store->beginWriteArray ("Events", storedSize);
			for (int i = 0; i < rowsWritten; ++i)
			{
				store->setArrayIndex (i);
				const auto field = [&] (int j) { return fields.value (i * FieldsPerRow + j); };
				if (const auto& enabled = MakeValue (field (0)))
					store->setValue ("IsEnabled", *enabled);
				if (const auto& event = MakeValue (field (1)))
					store->setValue ("Event", *event);
				if (const auto& color = MakeValue (field (2)))
					store->setValue ("Color", *color);
			}
			store->endArray ();
		}
	}

	*Now = QDateTime { QDate { 2026, 3, 14 }, QTime { 12, 0 } };
	Settings->setProperty ("FadeoutTime", static_cast<int8_t> (data [2]));
	Settings->setProperty ("HidingThreshold", static_cast<int> (data [3]));

	auto kinds = std::make_unique<EventsSettingsManager> (*Settings);
	CheckTable (*kinds, writeTable ? storedSize : 4);

	// A toggle saves the table; a reload gives it back as it was.
	if (const auto model = qobject_cast<QStandardItemModel*> (kinds->GetModel ()); model->rowCount ())
	{
		const auto item = model->item (0, 0);
		item->setCheckState (item->checkState () == Qt::Checked ? Qt::Unchecked : Qt::Checked);
		const auto& saved = Rows (model);
		kinds = std::make_unique<EventsSettingsManager> (*Settings);
		VELNOR_FUZZ_CHECK (Rows (kinds->GetModel ()) == saved);
	}

	EntryEventsManager events { *Settings, [] { return *Now; } };
	IconsManager icons { &events, kinds.get (), *Settings };
	const auto enabledKinds = kinds->GetEnabledEvents ().size ();

	const auto first = (writeTable ? rowsWritten : 0) * FieldsPerRow;
	for (int n = 0, start = first; n < MaxNotifications && start < fields.size (); ++n, start += FieldsPerNotification)
	{
		const auto field = [&] (int j) { return fields.value (start + j); };

		Entity e;
		e.Mime_ = field (0).startsWith ('n') ? "x-velnor/notification" + field (0).mid (1) : field (0);
		Put (e.Additional_, PZ::EntityKeyEventCategory, field (1));
		Put (e.Additional_, Tolvek::EntityKeySourceID, field (2));
		Put (e.Additional_, Tolvek::EntityKeySubSourceID, field (3));
		Put (e.Additional_, PZ::EntityKeyEventType, field (4));

		if (IsEntryNotification (e))
			RecordNotification (events, e);

		// Time passes, forwards or (a clock set back) backwards.
		*Now = Now->addSecs (static_cast<qint64> (qHash (field (4)) % 1801) - 300);
		QMetaObject::invokeMethod (&events, "decayRates");

		for (const auto& key : { Tolvek::EntityKeySourceID, Tolvek::EntityKeySubSourceID })
		{
			const auto& entryId = e.Additional_.value (key).toString ().toUtf8 ();
			CheckIcons (icons, enabledKinds, entryId);
			for (const auto& kind : kinds->GetEnabledEvents ().keys ())
			{
				const auto rate = events.GetEventRate (entryId, kind.toUtf8 ());
				VELNOR_FUZZ_CHECK (std::isfinite (rate) && rate >= 0);
			}
		}
	}

	// The managers' callbacks are dropped from the settings manager once they are gone, on
	// a timer of the event loop that never runs here.
	QMetaObject::invokeMethod (Settings, "cleanupObjects");
	return 0;
}
