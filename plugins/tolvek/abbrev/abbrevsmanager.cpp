/*
 * Holds the user's abbreviations, saves them after each change and expands them in texts. Add
 * keeps the list ordered by falling pattern length, and Expand relies on that order to let longer
 * patterns win. Process passes the list to Expand, which calls ReplaceWholeWords until the text
 * settles or a limit is passed.
 */
#include "abbrevsmanager.h"
#include <algorithm>
#include <memory>
#include <QCoreApplication>
#include <QSettings>
#include <QtDebug>
#include <interfaces/tolvek/iprovidecommands.h>
#include <util/util/settingsstorefile.h>

namespace Velnor::Tolvek::Abbrev
{
	namespace
	{
		// Heap strings: the settings cache keeps its keys beyond this module's life.
		const QString GroupName { "Abbrevs" };
		const QString KeyName { "Abbreviations" };

		std::unique_ptr<QSettings> OpenStore ()
		{
			return Util::OpenSettingsStore (QCoreApplication::organizationName (),
					QCoreApplication::applicationName () + "_Tolvek_Abbrev");
		}

		// Replaces every whole-word occurrence of the abbreviation's pattern; false when
		// there is none.
		bool ReplaceWholeWords (QString& text, const Abbreviation& abbrev)
		{
			const auto& pattern = abbrev.Pattern_;
			// An empty pattern is found at every position with no length to step over, so the loop
			// below would not end.
			if (pattern.isEmpty ())
				return false;

			QString result;
			// Everything before this index is already in the result, replaced or copied.
			int copied = 0;
			int pos = 0;
			bool replaced = false;
			while ((pos = text.indexOf (pattern, pos)) != -1)
			{
				const auto end = pos + pattern.size ();
				// Only letters join a word: "ab" is replaced in "ab2" and "(ab)" but not in "abc".
				const auto letterBefore = pos > 0 && text.at (pos - 1).isLetter ();
				const auto letterAfter = end < text.size () && text.at (end).isLetter ();
				if (!letterBefore && !letterAfter)
				{
					result += QStringView { text }.mid (copied, pos - copied);
					result += abbrev.Expansion_;
					copied = end;
					replaced = true;
				}
				// Goes on in the original text, so an inserted expansion is not searched until the
				// next pass of Expand.
				pos = end;
			}
			if (!replaced)
				return false;

			result += QStringView { text }.mid (copied);
			text = result;
			return true;
		}

		CommandException TooManyExpansions ()
		{
			return CommandException { QCoreApplication::translate ("Velnor::Tolvek::Abbrev::AbbrevsManager",
					"Too much expansions during abbreviations application. Check your rules.") };
		}
	}

	QString Expand (const QList<Abbreviation>& abbrevs, QString text)
	{
		int passesLeft = AbbrevsManager::MaxPasses;
		while (true)
		{
			// With "ab" for "cd x" and "cd" for "e", the text "ab" becomes "cd x", then "e x", and
			// the third pass changes nothing and returns it.
			auto result = text;
			for (const auto& abbrev : abbrevs)
				if (ReplaceWholeWords (result, abbrev))
					break;

			// Compares the texts, not whether something was replaced, so an abbreviation that
			// expands to itself ends the loop too.
			if (result == text)
				return text;

			text = std::move (result);
			// Reached only after a change, so a long text without abbreviations passes. "a" for "a
			// a" gives 3, 7, 15 characters and so on; pass 15 leaves 65535, and pass 16 throws at
			// 131071.
			if (text.size () > AbbrevsManager::MaxLength || !--passesLeft)
				throw TooManyExpansions ();
		}
	}

	QList<Abbreviation> WithoutEmptyPatterns (const QList<Abbreviation>& list)
	{
		QList<Abbreviation> result;
		for (const auto& abbrev : list)
		{
			if (abbrev.Pattern_.isEmpty ())
			{
				qWarning () << Q_FUNC_INFO
						<< "skipping a stored abbreviation with an empty pattern";
				continue;
			}
			result << abbrev;
		}
		return result;
	}

	AbbrevsManager::AbbrevsManager (QObject *parent)
	: QObject { parent }
	{
		Load ();
	}

	void AbbrevsManager::Add (const Abbreviation& abbrev)
	{
		// The context is spelled out because the class has no Q_OBJECT, and the inherited tr ()
		// would look under QObject.
		const auto tr = [] (const char *text)
		{
			return QCoreApplication::translate ("Velnor::Tolvek::Abbrev::AbbrevsManager", text);
		};
		const auto exists = std::any_of (Abbrevs_.begin (), Abbrevs_.end (),
				[&abbrev] (const Abbreviation& other) { return other.Pattern_ == abbrev.Pattern_; });
		if (exists)
			throw CommandException { tr ("Abbreviation with this pattern already exists.") };
		if (abbrev.Pattern_.isEmpty ())
			throw CommandException { tr ("Abbeviation pattern is empty.") };
		if (abbrev.Expansion_.isEmpty ())
			throw CommandException { tr ("Abbeviation expansion is empty.") };

		// A new pattern goes before those of equal length: with lengths 5, 3, 3, 2 another 3 lands
		// at index 1. The search needs a list already in this order.
		const auto pos = std::lower_bound (Abbrevs_.begin (), Abbrevs_.end (), abbrev,
				[] (const Abbreviation& left, const Abbreviation& right)
				{
					return left.Pattern_.size () > right.Pattern_.size ();
				});
		Abbrevs_.insert (pos, abbrev);
		Save ();
	}

	const QList<Abbreviation>& AbbrevsManager::List () const
	{
		return Abbrevs_;
	}

	void AbbrevsManager::Remove (int index)
	{
		if (index < 0 || index >= Abbrevs_.size ())
			return;

		// Later entries move down by one, so indices taken from List () before this call no longer
		// fit them.
		Abbrevs_.removeAt (index);
		Save ();
	}

	QString AbbrevsManager::Process (QString text) const
	{
		return Expand (Abbrevs_, std::move (text));
	}

	// RegisterAbbreviationTypes must have run before this, as the stored value is decoded with the
	// registered stream operators. A missing key leaves the list empty.
	void AbbrevsManager::Load ()
	{
		const auto settings = OpenStore ();
		settings->beginGroup (GroupName);
		const auto& value = settings->value (KeyName);
		settings->endGroup ();

		const auto listType = qMetaTypeId<QList<Abbreviation>> ();
		QList<Abbreviation> loaded;
		if (value.userType () == listType)
			loaded = value.value<QList<Abbreviation>> ();
		else if (value.canConvert (listType))
			loaded = value.value<QList<Abbreviation>> ();

		// The stored order is kept without sorting again. Skipped records stay in the store until
		// the next Save.
		Abbrevs_ = WithoutEmptyPatterns (loaded);
	}

	// Writes the whole list each time; the settings object is flushed when it is destroyed at the
	// end of this method.
	void AbbrevsManager::Save () const
	{
		const auto settings = OpenStore ();
		settings->beginGroup (GroupName);
		settings->setValue (KeyName, QVariant::fromValue (Abbrevs_));
		settings->endGroup ();
	}
}
