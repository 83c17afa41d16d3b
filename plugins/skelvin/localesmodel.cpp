/*
 * Presents the list of accepted locales as a flat table with one row per entry and four columns.
 * The first three show and change fields of the entry, and the fourth is computed from it. Each
 * change of the list is wrapped in the begin and end calls of the base class, so attached views
 * stay in step.
 */
#include "localesmodel.h"
#include <QLocale>
#include <QtDebug>
#include "localetexts.h"

namespace Velnor::Skelvin
{
	namespace
	{
		enum Column
		{
			LanguageColumn,
			CountryColumn,
			QualityColumn,
			TagColumn
		};
	}

	LocalesModel::LocalesModel (QObject *parent)
	: QAbstractItemModel { parent }
	, Headers_ { tr ("Language"), tr ("Country"), tr ("Quality"), tr ("Code") }
	{
	}

	QModelIndex LocalesModel::index (int row, int column, const QModelIndex& parent) const
	{
		// Rows have no children, so a valid parent gives no index; hasIndex checks the range for
		// the top level.
		if (parent.isValid () || !hasIndex (row, column, parent))
			return {};
		return createIndex (row, column);
	}

	QModelIndex LocalesModel::parent (const QModelIndex&) const
	{
		return {};
	}

	int LocalesModel::rowCount (const QModelIndex& parent) const
	{
		return parent.isValid () ? 0 : Locales_.size ();
	}

	int LocalesModel::columnCount (const QModelIndex& parent) const
	{
		return parent.isValid () ? 0 : Headers_.size ();
	}

	QVariant LocalesModel::data (const QModelIndex& index, int role) const
	{
		const auto row = index.row ();
		// A row outside the list reads as a default entry, so the code below needs no further
		// range checks.
		const auto& entry = row >= 0 && row < Locales_.size () ? Locales_.at (row) : LocaleEntry {};

		// Answered before the column is looked at, so the delegate gets the full entry from any
		// cell.
		if (role == EntryRole)
			return QVariant::fromValue (entry);
		if (role != Qt::DisplayRole && role != Qt::EditRole)
			return {};

		switch (index.column ())
		{
		case LanguageColumn:
			return QLocale::languageToString (static_cast<QLocale::Language> (entry.Language_));
		case CountryColumn:
			return GetCountryName (entry.Language_, entry.Country_);
		case QualityColumn:
			return entry.Quality_;
		case TagColumn:
			return GetLanguageTag (entry);
		default:
			qWarning () << Q_FUNC_INFO
					<< "unknown column"
					<< index;
			return {};
		}
	}

	bool LocalesModel::setData (const QModelIndex& index, const QVariant& value, int)
	{
		if (!index.isValid () || index.row () >= Locales_.size ())
			return false;

		auto& entry = Locales_ [index.row ()];
		auto result = true;
		switch (index.column ())
		{
		case LanguageColumn:
			entry.Language_ = value.toInt ();
			break;
		case CountryColumn:
			entry.Country_ = value.toInt ();
			break;
		case QualityColumn:
			entry.Quality_ = value.toDouble ();
			break;
		case TagColumn:
			break;
		default:
			qWarning () << Q_FUNC_INFO
					<< "unknown column"
					<< index;
			result = false;
			break;
		}

		// The whole row is announced because the cells depend on each other: a new language also
		// changes the country name and the code.
		emit dataChanged (index.sibling (index.row (), 0),
				index.sibling (index.row (), Headers_.size () - 1));
		return result;
	}

	QVariant LocalesModel::headerData (int section, Qt::Orientation orientation, int role) const
	{
		if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
			return {};
		return Headers_.value (section);
	}

	Qt::ItemFlags LocalesModel::flags (const QModelIndex& index) const
	{
		if (!index.isValid ())
			return {};

		Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
		// The code column follows from the others and cannot be edited.
		if (index.column () != TagColumn)
			result |= Qt::ItemIsEditable;
		return result;
	}

	const LocaleEntries_t& LocalesModel::GetLocales () const
	{
		return Locales_;
	}

	void LocalesModel::SetLocales (const LocaleEntries_t& locales)
	{
		// An empty list has to be skipped, as its last row would be -1, which is no valid range.
		// The argument must not be the reference returned by GetLocales, since Locales_ is cleared
		// before the argument is read.
		if (!Locales_.isEmpty ())
		{
			beginRemoveRows ({}, 0, Locales_.size () - 1);
			Locales_.clear ();
			endRemoveRows ();
		}

		if (!locales.isEmpty ())
		{
			beginInsertRows ({}, 0, locales.size () - 1);
			Locales_ = locales;
			endInsertRows ();
		}
	}

	void LocalesModel::AddLocale (const LocaleEntry& entry)
	{
		// The new row's number is the current size. Duplicates are not checked here; the caller
		// does that.
		beginInsertRows ({}, Locales_.size (), Locales_.size ());
		Locales_ << entry;
		endInsertRows ();
	}

	void LocalesModel::Remove (const QModelIndex& index)
	{
		// A view without a current row passes an invalid index, and then nothing is removed.
		if (!index.isValid () || index.row () >= Locales_.size ())
			return;

		beginRemoveRows ({}, index.row (), index.row ());
		Locales_.removeAt (index.row ());
		endRemoveRows ();
	}

	void LocalesModel::MoveUp (const QModelIndex& index)
	{
		// The neighbour above is moved below the row, so the chosen entry itself is never removed
		// and a view can keep it selected. For row 2 of A, B, C, B is taken out and put back at 2,
		// giving A, C, B.
		if (index.isValid () && index.row () > 0 && index.row () < Locales_.size ())
			MoveRow (index.row () - 1, index.row ());
	}

	void LocalesModel::MoveDown (const QModelIndex& index)
	{
		// The last row has no neighbour below and stays where it is. For row 0 of A, B, C, B goes
		// to 0, giving B, A, C.
		if (index.isValid () && index.row () < Locales_.size () - 1)
			MoveRow (index.row () + 1, index.row ());
	}

	// Takes the entry at from out and puts it back at to: the neighbour swaps places.
	void LocalesModel::MoveRow (int from, int to)
	{
		beginRemoveRows ({}, from, from);
		const auto entry = Locales_.takeAt (from);
		endRemoveRows ();

		// The position counts in the list already shortened by one, so to may equal its size,
		// which appends the entry.
		beginInsertRows ({}, to, to);
		Locales_.insert (to, entry);
		endInsertRows ();
	}
}
