// The table of event kinds: its defaults, the data view's add, modify and remove
// requests (sent by name to the model's owner, as the page sends them), the check
// boxes, and the array "Events" of the store read back after each change and a restart.
#include <QtTest>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <interfaces/pz/constants.h>
#include <util/xpc/pznames.h>
#include <xsd/datasourceroles.h>
#include <plugins/tolvek/vireon/eventssettingsmanager.h>
#include <tests/support/messagerecorder.h>
#include "vireonfixture.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Vireon;

namespace
{
	// One row of the table as plain values. Shown () and Stored () both give lists of it, so the
	// model and the store can be compared with the same expected list.
	struct StoredRow
	{
		bool Enabled_;
		QString Event_;
		QString Color_;

		bool operator== (const StoredRow& other) const
		{
			return Enabled_ == other.Enabled_ && Event_ == other.Event_ && Color_ == other.Color_;
		}
	};

	// QCOMPARE finds this overload through the namespace of StoredRow and frees the string it
	// returns. The two texts go into a single arg () call, so a percent sign in the first is not
	// taken for a place to fill.
	char* toString (const StoredRow& row)
	{
		return QTest::toString (QString ("%1 %2 %3").arg (row.Enabled_).arg (row.Event_, row.Color_));
	}

	// The order is part of what is tested: rows are addressed by number below, with row 1 the
	// incoming message and row 3 the one unchecked kind.
	const QList<StoredRow> Defaults
	{
		{ true, PZ::TypeIMMUCMessage, "#008000" },
		{ true, PZ::TypeIMIncomingMessage, "#ff00ff" },
		{ true, PZ::TypeIMMUCHighlightMessage, "#ff0000" },
		{ false, PZ::TypeIMStatusChange, "#00ffff" },
	};
}

class EventsSettingsTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<XmlSettingsManager> Settings_;
	// Declared after Settings_, on which it is built, so it is destroyed first even if cleanup ()
	// has not run.
	std::unique_ptr<EventsSettingsManager> Events_;

	QAbstractItemModel* Model () const
	{
		return Events_->GetModel ();
	}

	// SetChecked () needs the items themselves, which the abstract model does not offer. The cast
	// gives null if the model is of another class.
	QStandardItemModel* Items () const
	{
		return qobject_cast<QStandardItemModel*> (Model ());
	}

	// The qualified call is needed because QAbstractItemModel declares its own parent (), which
	// takes an index and hides the one from QObject.
	QObject* Owner () const
	{
		// The data view sends its requests to the model's parent.
		return Model ()->QObject::parent ();
	}

	// The argument types named here must match the owner's method exactly, or the call by name
	// fails and QVERIFY reports it. The values stand in column order: the kind, then the colour.
	void Add (const QVariantList& values)
	{
		QVERIFY (QMetaObject::invokeMethod (Owner (), "addRequested",
				Q_ARG (QString, "EventsTypesDataView"), Q_ARG (QVariantList, values)));
	}

	void Modify (int row, const QVariantList& values)
	{
		QVERIFY (QMetaObject::invokeMethod (Owner (), "modifyRequested",
				Q_ARG (QString, "EventsTypesDataView"), Q_ARG (int, row), Q_ARG (QVariantList, values)));
	}

	// The indexes are all made before any row is removed, and are sent in the order given. The
	// tests name higher rows first: with { 2, 0 }, taking out row 2 leaves row 0 where it was.
	void Remove (const QList<int>& rows)
	{
		QModelIndexList indexes;
		for (const auto row : rows)
			indexes << Model ()->index (row, 0);
		QVERIFY (QMetaObject::invokeMethod (Owner (), "removeRequested",
				Q_ARG (QString, "EventsTypesDataView"), Q_ARG (QModelIndexList, indexes)));
	}

	// Stands for a restart of the program: a new manager reads what the old one stored. The new
	// one is built before the old one is destroyed, so both exist for a moment. Model () and Owner
	// () have to be asked again afterwards.
	void Restart ()
	{
		Events_ = std::make_unique<EventsSettingsManager> (*Settings_);
	}

	// Tells a table that was never written from one stored with no rows. Stored () gives an empty
	// list for both, but a written array leaves its "size" key, and with it the group.
	bool HasStoredArray () const
	{
		return Settings_->GetSettings ()->childGroups ().contains ("Events");
	}

	// Reads the store past the manager, so a change that reached just the model is noticed. The
	// number of rows comes from the array's stored size.
	QList<StoredRow> Stored () const
	{
		const auto settings = Settings_->GetSettings ();
		QList<StoredRow> result;
		const auto size = settings->beginReadArray ("Events");
		for (int i = 0; i < size; ++i)
		{
			settings->setArrayIndex (i);
			result.append ({
					settings->value ("IsEnabled").toBool (),
					settings->value ("Event").toString (),
					settings->value ("Color").toString ()
				});
		}
		settings->endArray ();
		return result;
	}

	/** The table as shown: check state, ID and colour text. */
	QList<StoredRow> Shown () const
	{
		QList<StoredRow> result;
		for (int i = 0; i < Model ()->rowCount (); ++i)
		{
			// Column 0 carries the check state and the kind's ID; the colour is the text of column
			// 1.
			const auto& event = Model ()->index (i, 0);
			result.append ({
					event.data (Qt::CheckStateRole).toInt () == Qt::Checked,
					event.data (EventsSettingsManager::EventIdRole).toString (),
					Model ()->index (i, 1).data ().toString ()
				});
		}
		return result;
	}

	/** Each row named by its kind's readable name, its colour text drawn in its colour. */
	void CheckCells () const
	{
		for (int i = 0; i < Model ()->rowCount (); ++i)
		{
			const auto& event = Model ()->index (i, 0);
			const auto& color = Model ()->index (i, 1);
			QCOMPARE (event.data ().toString (),
					Util::PZ::GetTypeName (event.data (EventsSettingsManager::EventIdRole).toString ()));
			const auto& brush = color.data (Qt::ForegroundRole).value<QBrush> ();
			// A cell without a foreground gives a default brush, whose style is Qt::NoBrush. The
			// style is checked first, so a missing brush is told apart from a wrong colour.
			QCOMPARE (brush.style (), Qt::SolidPattern);
			QCOMPARE (brush.color ().name (), color.data ().toString ());
		}
	}

	// The kinds the row editor can offer for a new row hang on the header of column 0, as a list
	// of maps with "ID" and "Name".
	QStringList Choices () const
	{
		QStringList result;
		for (const auto& choice : Model ()->headerData (0, Qt::Horizontal, DataSources::FieldValuesRole).toList ())
			result << choice.toMap () ["ID"].toString ();
		return result;
	}

	QStringList ChoiceNames () const
	{
		QStringList result;
		for (const auto& choice : Model ()->headerData (0, Qt::Horizontal, DataSources::FieldValuesRole).toList ())
			result << choice.toMap () ["Name"].toString ();
		return result;
	}

	// Gives texts such as "kind=#ff00ff", in the order of the container. defaultsOnEmptyStore ()
	// expects them ordered by kind and not by table row.
	QStringList Enabled () const
	{
		QStringList result;
		const auto& enabled = Events_->GetEnabledEvents ();
		for (auto i = enabled.begin (); i != enabled.end (); ++i)
			result << i.key () + "=" + i.value ().name ();
		return result;
	}

	// Changing the item raises the model's own change signals, as a click on the check box does,
	// so the manager learns of it in the same way.
	void SetChecked (int row, bool checked)
	{
		Items ()->item (row, 0)->setCheckState (checked ? Qt::Checked : Qt::Unchecked);
	}
private slots:
	void initTestCase ()
	{
		Test::SetApplicationNames ();
	}

	void init ()
	{
		Settings_ = std::make_unique<XmlSettingsManager> ();
		// The store is emptied before the manager is built, as the manager reads it on
		// construction and would otherwise show rows left by an earlier run.
		Test::ClearStore (*Settings_);
		Restart ();
	}

	void cleanup ()
	{
		// The manager uses *Settings_, so it has to go before the settings object does.
		Events_.reset ();
		Test::ClearStore (*Settings_);
		Settings_.reset ();
	}

	void columns ()
	{
		QCOMPARE (Model ()->columnCount (), 2);
		QCOMPARE (Model ()->headerData (0, Qt::Horizontal).toString (), QString { "Event" });
		QCOMPARE (Model ()->headerData (1, Qt::Horizontal).toString (), QString { "Color" });
		QCOMPARE (Model ()->headerData (0, Qt::Horizontal, DataSources::FieldTypeRole).toInt (), 5);
		QCOMPARE (Model ()->headerData (0, Qt::Horizontal, DataSources::FieldFlagRole).toBool (), true);
		QCOMPARE (Model ()->headerData (1, Qt::Horizontal, DataSources::FieldTypeRole).toInt (), 6);
		// An unset role gives an invalid variant, which toBool () would turn into false. isValid
		// () makes sure that the role is not set at all.
		QVERIFY (!Model ()->headerData (1, Qt::Horizontal, DataSources::FieldFlagRole).isValid ());

		// The cells cannot be edited in place; kinds and colours change through the requests. The
		// check box works by a flag of its own, checked below.
		for (int col = 0; col < 2; ++col)
			QVERIFY (!(Model ()->flags (Model ()->index (0, col)) & Qt::ItemIsEditable));
		QVERIFY (Model ()->flags (Model ()->index (0, 0)) & Qt::ItemIsUserCheckable);
	}

	void defaultsOnEmptyStore ()
	{
		QCOMPARE (Shown (), Defaults);
		QCOMPARE (Enabled (), (QStringList {
				PZ::TypeIMIncomingMessage + "=#ff00ff",
				PZ::TypeIMMUCHighlightMessage + "=#ff0000",
				PZ::TypeIMMUCMessage + "=#008000" }));
		// A kind already in the table is not offered again: the four default rows leave four of
		// the eight kinds.
		QCOMPARE (Choices (), (QStringList { PZ::TypeIMEventTune, PZ::TypeIMEventMood,
				PZ::TypeIMEventActivity, PZ::TypeIMEventLocation }));
		QStringList names;
		for (const auto& kind : Choices ())
			names << Util::PZ::GetTypeName (kind);
		QCOMPARE (ChoiceNames (), names);
		CheckCells ();
		// Nothing written until the user changes something.
		QVERIFY (!HasStoredArray ());
		// No key at all is expected, not even an array size, so the defaults come from the code
		// and not from a first write.
		QVERIFY (Settings_->GetSettings ()->allKeys ().isEmpty ());
	}

	void addStoresAndOffersTheRest ()
	{
		QSignalSpy changed { Events_.get (), &EventsSettingsManager::eventsSettingsChanged };
		Add ({ PZ::TypeIMEventMood, QColor { 10, 20, 30 } });
		QCOMPARE (changed.size (), 1);

		// A new row goes to the end and starts checked. Its colour is stored in hexadecimal: 10,
		// 20 and 30 become 0a, 14 and 1e.
		const auto expected = Defaults + QList<StoredRow> { { true, PZ::TypeIMEventMood, "#0a141e" } };
		QCOMPARE (Stored (), expected);
		QCOMPARE (Shown (), expected);
		CheckCells ();
		QVERIFY (Enabled ().contains (PZ::TypeIMEventMood + "=#0a141e"));
		QCOMPARE (Choices (), (QStringList { PZ::TypeIMEventTune, PZ::TypeIMEventActivity, PZ::TypeIMEventLocation }));

		Restart ();
		QCOMPARE (Shown (), expected);
		QCOMPARE (Choices (), (QStringList { PZ::TypeIMEventTune, PZ::TypeIMEventActivity, PZ::TypeIMEventLocation }));
	}

	// The row editor may give the colour as a QColor or as its name.
	void addWithColourName ()
	{
		Add ({ PZ::TypeIMEventTune, QString { "#123456" } });
		QCOMPARE (Stored ().last (), (StoredRow { true, PZ::TypeIMEventTune, "#123456" }));
	}

	void everyRowRemovedStaysEmpty ()
	{
		Remove ({ 3, 2, 1, 0 });
		QCOMPARE (Model ()->rowCount (), 0);
		// The array must exist although it has no rows. Without it the restart below would look
		// like a first start and bring the defaults back.
		QVERIFY (HasStoredArray ());
		QVERIFY (Stored ().isEmpty ());
		QVERIFY (Events_->GetEnabledEvents ().isEmpty ());
		QCOMPARE (Choices (), EventsSettingsManager::GetOfferedEvents ());

		Restart ();
		QCOMPARE (Model ()->rowCount (), 0);
		QCOMPARE (Choices (), EventsSettingsManager::GetOfferedEvents ());
	}

	void allEightKindsLeaveNoChoice ()
	{
		// The four kinds added here and the four default rows make up all eight, so nothing is
		// left to offer.
		for (const auto& kind : { PZ::TypeIMEventTune, PZ::TypeIMEventMood,
				PZ::TypeIMEventActivity, PZ::TypeIMEventLocation })
			Add ({ kind, QColor { Qt::blue } });
		QCOMPARE (Model ()->rowCount (), 8);
		QVERIFY (Choices ().isEmpty ());
		QCOMPARE (Model ()->headerData (0, Qt::Horizontal, DataSources::FieldValuesRole).toList ().size (), 0);

		Restart ();
		QVERIFY (Choices ().isEmpty ());
	}

	void uncheckAndCheck ()
	{
		QSignalSpy changed { Events_.get (), &EventsSettingsManager::eventsSettingsChanged };
		// Row 1 is the incoming message. Unchecking takes its kind out of the enabled ones, but
		// the row stays stored with its colour, so checking it again below brings the same colour
		// back.
		SetChecked (1, false);
		QCOMPARE (changed.size (), 1);
		QVERIFY (!Events_->GetEnabledEvents ().contains (PZ::TypeIMIncomingMessage));
		QCOMPARE (Stored ().value (1), (StoredRow { false, PZ::TypeIMIncomingMessage, "#ff00ff" }));

		SetChecked (3, true);
		QCOMPARE (Events_->GetEnabledEvents ().value (PZ::TypeIMStatusChange), QColor (0, 255, 255));
		SetChecked (1, true);
		// One signal for each of the three check box changes, with none added by the saving
		// itself.
		QCOMPARE (changed.size (), 3);
		QCOMPARE (Events_->GetEnabledEvents ().value (PZ::TypeIMIncomingMessage), QColor (255, 0, 255));

		Restart ();
		QCOMPARE (Shown ().value (3), (StoredRow { true, PZ::TypeIMStatusChange, "#00ffff" }));
	}

	void modifyChangesTheColourOnly_data ()
	{
		QTest::addColumn<int> ("row");
		QTest::addColumn<bool> ("checked");

		QTest::newRow ("a checked row") << 0 << true;
		QTest::newRow ("an unchecked row") << 3 << false;
	}

	void modifyChangesTheColourOnly ()
	{
		QFETCH (int, row);
		QFETCH (bool, checked);

		QSignalSpy changed { Events_.get (), &EventsSettingsManager::eventsSettingsChanged };
		// The kind in the values is not looked at: a row keeps its kind.
		Modify (row, { PZ::TypeIMEventTune, QColor { 1, 2, 3 } });
		QCOMPARE (changed.size (), 1);

		// Just the colour of one row may differ from the defaults. A modified row keeps its check
		// state, so row 3 stays out of the enabled kinds even with its new colour.
		auto expected = Defaults;
		expected [row].Color_ = "#010203";
		QCOMPARE (Shown (), expected);
		QCOMPARE (Stored (), expected);
		CheckCells ();
		QCOMPARE (Shown ().value (row).Enabled_, checked);
		QCOMPARE (Events_->GetEnabledEvents ().contains (Defaults [row].Event_), checked);
		if (checked)
			QCOMPARE (Events_->GetEnabledEvents ().value (Defaults [row].Event_), QColor (1, 2, 3));
	}

	void modifyOutsideTheTable ()
	{
		// The expected warning has to be announced before the call; if it does not come, the test
		// fails. The rows run from 0 to 3, so 4 is the first number past the end.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "modifyRequested.* no such row 4$" });
		Modify (4, { {}, QColor { 1, 2, 3 } });
		QCOMPARE (Shown (), Defaults);
		// A refused request leaves the store untouched, so the defaults are still not written.
		QVERIFY (!HasStoredArray ());
	}

	void removeTwoRowsHigherFirst ()
	{
		Remove ({ 2, 0 });
		// Rows 2 and 0 are gone, which leaves the old rows 1 and 3 in their order.
		const QList<StoredRow> expected { Defaults [1], Defaults [3] };
		QCOMPARE (Shown (), expected);
		QCOMPARE (Stored (), expected);
		// Removed kinds can be chosen again. They return to their fixed place in the list of
		// offered kinds, before the four others, and not to its end.
		QCOMPARE (Choices (), (QStringList { PZ::TypeIMMUCMessage, PZ::TypeIMMUCHighlightMessage, PZ::TypeIMEventTune,
				PZ::TypeIMEventMood, PZ::TypeIMEventActivity, PZ::TypeIMEventLocation }));

		Restart ();
		QCOMPARE (Shown (), expected);
	}

	void colourWithAlphaRestoredOpaque ()
	{
		Add ({ PZ::TypeIMEventLocation, QColor { 200, 100, 50, 60 } });
		// The colour is stored as "#rrggbb", which has no room for the alpha of 60: 200, 100 and
		// 50 become c8, 64 and 32. After the restart the colour is therefore opaque.
		QCOMPARE (Stored ().last ().Color_, QString { "#c86432" });

		Restart ();
		const auto& colour = Events_->GetEnabledEvents ().value (PZ::TypeIMEventLocation);
		QCOMPARE (colour, (QColor { 200, 100, 50 }));
		QCOMPARE (colour.alpha (), 255);
	}

	void addWithoutIdStillSaves ()
	{
		QSignalSpy changed { Events_.get (), &EventsSettingsManager::eventsSettingsChanged };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "AppendRow.* empty event ID$" });
		Add ({ QVariant {}, QColor { Qt::red } });
		// No row is added for an empty ID, yet the request still runs to its end: the four
		// defaults are written and the change is announced once.
		QCOMPARE (Model ()->rowCount (), 4);
		QCOMPARE (Stored (), Defaults);
		QCOMPARE (changed.size (), 1);
	}

	void damagedCount_data ()
	{
		QTest::addColumn<QString> ("size");
		QTest::addColumn<bool> ("warns");
		// These two are valid numbers that are far too large, and are expected to pass without a
		// warning. Just the text that is no number gives one.
		QTest::newRow ("largest count") << "2147483647" << false;
		QTest::newRow ("count far above the entries") << "5000000" << false;
		QTest::newRow ("not a count") << "abc" << true;
	}

	// Only the entries the store holds are read, whatever its count says; the next
	// change writes the table with its true count.
	void damagedCount ()
	{
		QFETCH (QString, size);
		QFETCH (bool, warns);

		const QList<StoredRow> rows { { true, PZ::TypeIMEventTune, "#123456" }, { false, PZ::TypeIMMUCMessage, "#00ff00" } };
		{
			// The inner block lets go of this settings object before Restart () reads the store.
			const auto settings = Settings_->GetSettings ();
			settings->beginWriteArray ("Events", rows.size ());
			for (int i = 0; i < rows.size (); ++i)
			{
				settings->setArrayIndex (i);
				settings->setValue ("IsEnabled", rows [i].Enabled_);
				settings->setValue ("Event", rows [i].Event_);
				settings->setValue ("Color", rows [i].Color_);
			}
			settings->endArray ();
			// Set after endArray (), when key names are no longer prefixed. Inside the array it
			// would land under the last entry, as "Events/2/Events/size", since QSettings numbers
			// the entries from 1.
			settings->setValue ("Events/size", size);
		}

		// Created right before the restart, so the warnings counted are those from reading the
		// damaged store.
		TestSupport::WarningRecorder recorder;
		Restart ();
		QCOMPARE (Shown (), rows);
		QCOMPARE (recorder.Warnings ().size (), warns ? 1 : 0);

		// Any change saves the whole table. Both rows are written again, and the size becomes 2 in
		// place of the damaged value.
		SetChecked (1, true);
		auto changed = rows;
		changed [1].Enabled_ = true;
		QCOMPARE (Stored (), changed);
		QCOMPARE (Settings_->GetSettings ()->value ("Events/size").toInt (), rows.size ());
	}

	// A stored colour that cannot be read, and a kind without a readable name.
	void oddStoredRows ()
	{
		{
			// The first row is odd in both its kind and its colour, the second is sound. Both must
			// be loaded, so a bad row neither gets lost nor stops the reading of the next one.
			const auto settings = Settings_->GetSettings ();
			settings->beginWriteArray ("Events", 2);
			settings->setArrayIndex (0);
			settings->setValue ("IsEnabled", true);
			settings->setValue ("Event", "org.Example.Unknown");
			settings->setValue ("Color", "not a colour");
			settings->setArrayIndex (1);
			settings->setValue ("IsEnabled", true);
			settings->setValue ("Event", PZ::TypeIMMUCMessage);
			settings->setValue ("Color", "#00ff00");
			settings->endArray ();
		}
		Restart ();

		QCOMPARE (Model ()->rowCount (), 2);
		// Without a readable name the ID itself is shown, so the row can still be told from
		// others.
		QCOMPARE (Model ()->index (0, 0).data ().toString (), QString { "org.Example.Unknown" });
		// An unreadable colour is shown and used as the name an invalid colour gives.
		QCOMPARE (Model ()->index (0, 1).data ().toString (), QString { "#000000" });
		QCOMPARE (Events_->GetEnabledEvents ().value ("org.Example.Unknown"), QColor (0, 0, 0));
		// The row after the odd one keeps its own colour.
		QCOMPARE (Events_->GetEnabledEvents ().value (PZ::TypeIMMUCMessage), QColor (0, 255, 0));
	}
};

QTEST_MAIN (EventsSettingsTest)
#include "eventssettingstest.moc"
