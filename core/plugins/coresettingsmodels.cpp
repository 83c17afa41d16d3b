/*
 * Builds the choice lists of the core settings page from directories and from Qt's styles. The
 * functions keep no state, and each puts its fixed entry, "System" or "Default", first.
 */
#include "plugins/coresettingsmodels.h"
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMap>
#include <QStandardItemModel>
#include <QStyleFactory>

namespace Velnor
{
	// "velnor_de.qm" gives "de" and "velnor_pt_BR.qm" gives "pt_BR". In "velnor_core_de.qm" the
	// part "core" is dropped, leaving "de".
	QString GetTranslationLocale (const QString& fileName)
	{
		const QString prefix { "velnor_" };
		const QString suffix { ".qm" };
		if (!fileName.startsWith (prefix) || !fileName.endsWith (suffix))
			return {};

		auto parts = fileName.mid (prefix.size (), fileName.size () - prefix.size () - suffix.size ())
				.split ('_', Qt::SkipEmptyParts);
		while (!parts.isEmpty ())
		{
			const auto& part = parts.first ();
			// QLocale falls back to C for a code it does not know, so two lowercase letters that
			// name no language are skipped.
			if (part.size () == 2 &&
					part.at (0).isLower () &&
					QLocale { part }.language () != QLocale::C)
				return parts.join ('_');
			parts.removeFirst ();
		}
		return {};
	}

	QAbstractItemModel* MakeLanguagesModel (const QString& dir)
	{
		const auto model = new QStandardItemModel;

		const auto system = new QStandardItem { QObject::tr ("System") };
		system->setData ("system", Qt::UserRole);
		model->appendRow (system);

		QMap<QString, QString> languages;
		for (const auto& file : QDir { dir }.entryList ({ "velnor_*.qm" }, QDir::Files))
		{
			const auto& code = GetTranslationLocale (file);
			// Keyed by language name, which sorts the rows and merges variants: of "pt" and
			// "pt_BR" the file listed last wins.
			if (!code.isEmpty ())
				languages [QLocale::languageToString (QLocale { code }.language ())] = code;
		}

		for (auto i = languages.begin (); i != languages.end (); ++i)
		{
			const auto item = new QStandardItem { i.key () };
			item->setData (*i, Qt::UserRole);
			model->appendRow (item);
		}
		return model;
	}

	QStringList ListIconsets (const QStringList& candidates)
	{
		QStringList names;
		for (const auto& candidate : candidates)
			names += QDir { candidate }.entryList (QDir::Dirs | QDir::NoDotAndDotDot);
		std::sort (names.begin (), names.end ());
		// Added after the sort, so it stays first. removeDuplicates keeps first occurrences, so a
		// directory called "Default" adds no second entry.
		names.prepend ("Default");
		names.removeDuplicates ();
		return names;
	}

	QStringList ListAppStyles (const QString& current)
	{
		// Style names are case-insensitive: the stored spelling is kept.
		auto styles = QStringList { "Default" } + QStyleFactory::keys ();
		if (current.isEmpty () || current == "Default")
			return styles;

		// The search skips "Default". A stored "fusion" replaces the toolkit's "Fusion"; a style
		// not found is appended.
		const auto pos = std::find_if (styles.begin () + 1, styles.end (),
				[&current] (const QString& style) { return !style.compare (current, Qt::CaseInsensitive); });
		if (pos == styles.end ())
			styles << current;
		else
			*pos = current;
		return styles;
	}
}
