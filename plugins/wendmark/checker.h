#pragma once

#include <memory>
#include <vector>
#include <QObject>
#include <QSet>
#include <interfaces/ispellchecker.h>

class Hunspell;
class QTextCodec;

namespace Velnor::Wendmark
{
	class KnownDictsManager;

	/** A spell checker over the Hunspell dictionaries of the enabled languages.
	 */
	class Checker : public QObject
				  , public ISpellChecker
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ISpellChecker)

		struct Dictionary
		{
			std::unique_ptr<Hunspell> Hunspell_;
			QTextCodec *Codec_;
		};
		std::vector<Dictionary> Hunspells_;
		KnownDictsManager * const KnownMgr_;
		QSet<QString> LearntWords_;
	public:
		explicit Checker (KnownDictsManager *mgr, QObject *parent = nullptr);
		~Checker () override;

		bool IsCorrect (const QString& word) const override;
		QStringList GetSuggestions (const QString& word) const override;
		void LearnWord (const QString& word) override;

		/** The store of the learnt words, under "LearntWords". */
		static QString GetLearntWordsStoreName ();
	public slots:
		void setLanguages (const QStringList& languages);
	};
}
