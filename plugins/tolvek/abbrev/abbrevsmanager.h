#pragma once

#include <QList>
#include <QObject>
#include "abbreviation.h"

namespace Velnor::Tolvek::Abbrev
{
	/** The text with the abbreviations expanded, pass by pass, until a pass changes
	 * nothing. A pass expands every whole-word occurrence of the first abbreviation in
	 * list order that has one. Throws CommandException when the text still changes in
	 * the last pass allowed (AbbrevsManager::MaxPasses) or a changing pass leaves it
	 * longer than AbbrevsManager::MaxLength.
	 */
	QString Expand (const QList<Abbreviation>& abbrevs, QString text);

	/** The list without records whose pattern is empty (one of them never lets an
	 * expansion end), each left out with a warning.
	 */
	QList<Abbreviation> WithoutEmptyPatterns (const QList<Abbreviation>& list);

	/** The user's abbreviations, longest pattern first, kept in the store
	 * "<application>_Tolvek_Abbrev", and their expansion in a text.
	 */
	class AbbrevsManager : public QObject
	{
		QList<Abbreviation> Abbrevs_;
	public:
		/** The most passes that change a text. */
		static constexpr int MaxPasses = 1024;
		/** The longest text a changing pass may leave. */
		static constexpr int MaxLength = 65536;

		explicit AbbrevsManager (QObject *parent = nullptr);

		/** Throws CommandException for a pattern that exists, an empty pattern or an
		 * empty expansion, in that order; the list is unchanged then.
		 */
		void Add (const Abbreviation& abbrev);
		const QList<Abbreviation>& List () const;
		/** An index outside the list changes and writes nothing. */
		void Remove (int index);

		/** Expand () with the list. */
		QString Process (QString text) const;
	private:
		void Load ();
		void Save () const;
	};
}
