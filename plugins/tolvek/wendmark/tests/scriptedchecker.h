#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <interfaces/ispellcheckprovider.h>
#include <tests/support/fixtureinfo.h>

namespace Velnor::Tolvek::Wendmark::Test
{
	/** Rejects the words it is given (or every word), proposes what it is told, and
	 * records every word asked.
	 */
	class ScriptedChecker : public ISpellChecker
	{
	public:
		QSet<QString> Rejected_;
		bool RejectAll_ = false;
		QHash<QString, QStringList> Suggestions_;
		mutable QStringList Asked_;

		bool IsCorrect (const QString& word) const override
		{
			Asked_ << word;
			return !RejectAll_ && !Rejected_.contains (word);
		}

		QStringList GetSuggestions (const QString& word) const override
		{
			return Suggestions_.value (word);
		}

		void LearnWord (const QString& word) override
		{
			Rejected_.remove (word);
		}
	};

	/** A provider whose every checker is the one given (null: no checker). */
	class ScriptedProvider : public QObject
						   , public TestSupport::FixtureInfo
						   , public ISpellCheckProvider
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo Velnor::ISpellCheckProvider)

		const ISpellChecker_ptr Checker_;
	public:
		int Created_ = 0;

		ScriptedProvider (const QString& name, ISpellChecker_ptr checker)
		: FixtureInfo { "org.Velnor.Tests." + name.toUtf8 (), name, "A scripted provider." }
		, Checker_ { std::move (checker) }
		{
		}

		ISpellChecker_ptr CreateSpellChecker () override
		{
			++Created_;
			return Checker_;
		}
	};
}
