#pragma once

#include <memory>
#include <QStringList>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** Checks words against the dictionaries of the enabled languages.
	 */
	class ISpellChecker
	{
	public:
		virtual ~ISpellChecker () {}

		/** True for a learnt word or one that at least one loaded dictionary accepts.
		 */
		virtual bool IsCorrect (const QString& word) const = 0;

		/** At most 10 proposals of each loaded dictionary that rejects the word, in the
		 * dictionaries' order, duplicates kept; learnt words play no part.
		 */
		virtual QStringList GetSuggestions (const QString& word) const = 0;

		/** Accepts the word from now on, here and in every checker made later.
		 */
		virtual void LearnWord (const QString& word) = 0;
	};

	using ISpellChecker_ptr = std::shared_ptr<ISpellChecker>;
}

Q_DECLARE_INTERFACE (Velnor::ISpellChecker, VELNOR_IID_ISPELLCHECKER)
