/*
 * Decides whether a word is spelt correctly and suggests replacements, using one Hunspell
 * dictionary per chosen language and a set of learnt words kept in a settings store. The languages
 * come from KnownDictsManager, once at construction and then with its change signal, and the
 * dictionaries are loaded anew each time. A word passes if it is learnt or if one dictionary
 * accepts it.
 */
#include "checker.h"
#include <memory>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>
#include <QtDebug>
#include <hunspell.hxx>
#include <util/util/settingsstorefile.h>
#include <util/util/stringsettype.h>
#include <xsd/namedsettingsmanager.h>
#include "knowndictsmanager.h"

namespace Velnor::Wendmark
{
	namespace
	{
		constexpr int MaxSuggestions = 10;

		// Not a QStringLiteral: the settings cache keeps the key after this module is
		// unloaded, and a literal's text lies in the module.
		const QString LearntWordsKey { "LearntWords" };

		// Hunspell compares bytes in its dictionary's own encoding, so the word is converted
		// separately for each dictionary.
		std::string Encode (QTextCodec *codec, const QString& word)
		{
			return codec->fromUnicode (word).toStdString ();
		}

		std::unique_ptr<QSettings> OpenLearntWordsStore ()
		{
			return Util::OpenSettingsStore (QCoreApplication::organizationName (), Checker::GetLearntWordsStoreName ());
		}
	}

	Checker::Checker (KnownDictsManager *mgr, QObject *parent)
	: QObject { parent }
	, KnownMgr_ { mgr }
	{
		Util::RegisterStringSetType ();

		connect (KnownMgr_,
				&KnownDictsManager::languagesChanged,
				this,
				&Checker::setLanguages);
		// The signal only tells of later changes, so the current languages are fetched here.
		setLanguages (KnownMgr_->GetLanguages ());

		LearntWords_ = OpenLearntWordsStore ()->value (LearntWordsKey).value<QSet<QString>> ();
	}

	Checker::~Checker () = default;

	QString Checker::GetLearntWordsStoreName ()
	{
		return Util::NamedSettingsManager::GetStoreName ("Wendmark_LearntWords");
	}

	bool Checker::IsCorrect (const QString& word) const
	{
		if (LearntWords_.contains (word))
			return true;

		for (const auto& dict : Hunspells_)
			if (dict.Hunspell_->spell (Encode (dict.Codec_, word)))
				return true;
		return false;
	}

	QStringList Checker::GetSuggestions (const QString& word) const
	{
		QStringList result;
		for (const auto& dict : Hunspells_)
		{
			const auto& encoded = Encode (dict.Codec_, word);
			// A dictionary that accepts the word adds nothing, but the others still do. The limit
			// of 10 holds per dictionary, so two of them can give up to 20 entries, repeats
			// included.
			if (dict.Hunspell_->spell (encoded))
				continue;

			const auto& suggestions = dict.Hunspell_->suggest (encoded);
			const auto count = std::min<size_t> (suggestions.size (), MaxSuggestions);
			for (size_t i = 0; i < count; ++i)
				result << dict.Codec_->toUnicode (QByteArray::fromStdString (suggestions [i]));
		}
		return result;
	}

	void Checker::LearnWord (const QString& word)
	{
		// Added in memory first, so this checker accepts the word even when storing fails.
		LearntWords_ << word;

		// Other checkers may have stored words since this one was made: keep theirs.
		const auto settings = OpenLearntWordsStore ();
		auto stored = settings->value (LearntWordsKey).value<QSet<QString>> ();
		// With "a" learnt here and "b" stored by another checker, the store gets both, while this
		// checker's own set stays at "a".
		stored.unite (LearntWords_);
		settings->setValue (LearntWordsKey, QVariant::fromValue (stored));
		// Writes at once, so that status can tell of a failure.
		settings->sync ();
		if (settings->status () != QSettings::NoError)
			qWarning () << Q_FUNC_INFO
					<< "cannot store the learnt words:"
					<< settings->status ();
	}

	void Checker::setLanguages (const QStringList& languages)
	{
		// Skipped languages leave no entry behind; with no dictionary loaded, only learnt words
		// are correct.
		Hunspells_.clear ();

		for (const auto& language : languages)
		{
			const auto& base = KnownMgr_->GetDictPath (language);
			if (base.isEmpty ())
			{
				qWarning () << Q_FUNC_INFO
						<< "no dictionary for"
						<< language;
				continue;
			}

			// Paths reach Hunspell in the file system's encoding.
			const auto& aff = QFile::encodeName (base + ".aff");
			const auto& dic = QFile::encodeName (base + ".dic");
			auto hunspell = std::make_unique<Hunspell> (aff.constData (), dic.constData ());

			const auto codec = QTextCodec::codecForName (QByteArray::fromStdString (hunspell->get_dict_encoding ()));
			if (!codec)
			{
				qWarning () << Q_FUNC_INFO
						<< "no codec for the encoding"
						<< QString::fromStdString (hunspell->get_dict_encoding ())
						<< "of"
						<< base;
				continue;
			}

			// Qt owns the codec, so the entry keeps a plain pointer to it but owns its Hunspell
			// object.
			Hunspells_.push_back ({ std::move (hunspell), codec });
		}
	}
}
