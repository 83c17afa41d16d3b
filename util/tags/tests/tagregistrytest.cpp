/*
 * Exercises a tag registry through its public calls: rows that track the order of identifiers,
 * lookup by name, and renaming and removal by row. A tag enters in two steps, MakeNew and then
 * Insert with its name. Each test builds its own registries, so no state passes between them.
 */
#include <QtTest>
#include <stdexcept>
#include <util/tags/tagregistry.h>

using Velnor::Util::TagRegistry;

class TagRegistryTest : public QObject
{
	Q_OBJECT

	static QUuid Add (TagRegistry& registry, const QString& name)
	{
		const auto& tag = registry.MakeNew ();
		registry.Insert (tag, name);
		return tag.ID_;
	}
private slots:
	void rowsFollowIdentifiers ()
	{
		TagRegistry registry;
		for (int i = 0; i < 20; ++i)
		{
			const auto& tag = registry.MakeNew ();
			// Taken between MakeNew and Insert, so the count check below also shows that a new tag
			// is not in the registry until Insert.
			const auto& before = registry.GetTags ().keys ();
			registry.Insert (tag, QString::number (i));
			// The row announced is the one the tag takes.
			QCOMPARE (registry.GetTags ().keys ().indexOf (tag.ID_), tag.Row_);
			QCOMPARE (registry.GetNameAt (tag.Row_), QString::number (i));
			QCOMPARE (before.size () + 1, registry.GetCount ());
		}
		QVERIFY (registry.GetNameAt (20).isNull ());
		QVERIFY (registry.GetNameAt (-1).isNull ());
	}

	void oneIdentifierAName ()
	{
		TagRegistry registry;
		QVERIFY (registry.FindID ("work").isNull ());
		const auto& work = Add (registry, "work");
		QCOMPARE (registry.FindID ("work"), work);
		QCOMPARE (registry.GetName (work), "work");

		// A store may hold two of one name; asking for it then is an error.
		Add (registry, "work");
		QVERIFY_EXCEPTION_THROWN (registry.FindID ("work"), std::runtime_error);

		// Tags set at once are looked up by name as well.
		TagRegistry loaded;
		loaded.SetTags (registry.GetTags ());
		QVERIFY (loaded.HasName ("work"));
		QVERIFY_EXCEPTION_THROWN (loaded.FindID ("work"), std::runtime_error);
		loaded.SetTags ({ { work, "home" } });
		QVERIFY (!loaded.HasName ("work"));
		QCOMPARE (loaded.FindID ("home"), work);
	}

	void renameKeepsNamesApart ()
	{
		TagRegistry registry;
		const auto& home = Add (registry, "home");
		const auto& work = Add (registry, "work");
		// Rename and Remove take a row, the identifier's place among the keys, so it is looked up
		// and not assumed to be 0.
		const auto homeRow = registry.GetTags ().keys ().indexOf (home);
		QVERIFY (!registry.Rename (homeRow, "work"));
		QCOMPARE (registry.GetName (home), "home");
		// A tag may be renamed to the name it already has; only another tag's name is refused.
		QVERIFY (registry.Rename (homeRow, "home"));
		QVERIFY (registry.Rename (homeRow, "house"));
		QCOMPARE (registry.FindID ("house"), home);
		QVERIFY (!registry.Rename (5, "x"));

		QVERIFY (registry.Remove (homeRow));
		// One tag is left at row 0, so row 1 is out of range whichever row home had.
		QVERIFY (!registry.Remove (1));
		QCOMPARE (registry.GetNames (), QStringList { "work" });
		QCOMPARE (registry.FindID ("work"), work);
	}
};

QTEST_APPLESS_MAIN (TagRegistryTest)
#include "tagregistrytest.moc"
