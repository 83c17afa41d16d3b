/*
 * Decides whether a source row passes, by plain text or by tags, from the one pattern held by the
 * base proxy. filterAcceptsRow picks the test by mode, and both tests read the pattern through
 * GetPatternText. Changing the mode, the separator or the inclusion rule ends in Refilter, which
 * has the rows tested again if dynamic filtering is on.
 */
#include "tagsfiltermodel.h"
#include <QRegularExpression>

namespace Velnor::Util
{
	TagsFilterModel::TagsFilterModel (QObject *parent)
	: QSortFilterProxyModel { parent }
	{
	}

	void TagsFilterModel::SetSeparator (const QString& separator)
	{
		Separator_ = separator;
		Refilter ();
	}

	void TagsFilterModel::SetTagsInclusionMode (TagsInclusionMode mode)
	{
		TagsMode_ = mode;
		Refilter ();
	}

	void TagsFilterModel::setTagsMode (bool tags)
	{
		NormalMode_ = !tags;
		Refilter ();
	}

	void TagsFilterModel::enableTagsMode ()
	{
		setTagsMode (true);
	}

	void TagsFilterModel::disableTagsMode ()
	{
		setTagsMode (false);
	}

	bool TagsFilterModel::filterAcceptsRow (int sourceRow, const QModelIndex& sourceParent) const
	{
		return NormalMode_ ?
				AcceptsText (sourceRow, sourceParent) :
				AcceptsTags (sourceRow);
	}

	void TagsFilterModel::Refilter ()
	{
		if (dynamicSortFilter ())
			invalidateFilter ();
	}

	QString TagsFilterModel::GetPatternText () const
	{
		// Either of the proxy's two kinds of expression may hold the filter.
		const auto& pattern = filterRegularExpression ().pattern ();
		return pattern.isEmpty () ? filterRegExp ().pattern () : pattern;
	}

	bool TagsFilterModel::MatchesWhole (const QString& text) const
	{
		const auto& re = filterRegularExpression ();
		if (!re.pattern ().isEmpty ())
		{
			// Anchoring makes the expression cover the whole text: "a.c" accepts "abc" but not
			// "abcd". The options are carried over so that, for example, case-insensitive matching
			// still holds.
			const QRegularExpression anchored { QRegularExpression::anchoredPattern (re.pattern ()), re.patternOptions () };
			return anchored.match (text).hasMatch ();
		}
		return filterRegExp ().exactMatch (text);
	}

	bool TagsFilterModel::AcceptsText (int sourceRow, const QModelIndex& sourceParent) const
	{
		const auto source = sourceModel ();
		// Rows below a parent pass untested, so a match at the top level keeps its children.
		if (sourceParent.isValid () && source->rowCount (sourceParent))
			return true;

		const auto& pattern = GetPatternText ();
		if (pattern.isEmpty ())
			return true;

		const auto columns = source->columnCount (sourceParent);
		for (int i = 0; i < columns; ++i)
		{
			const auto& text = source->index (sourceRow, i, sourceParent).data ().toString ();
			// The pattern counts as literal text or as an expression: "b.d" finds "ab.d" by the
			// first test and "bcd" by the second.
			if (text.contains (pattern, Qt::CaseSensitive) || MatchesWhole (text))
				return true;
		}
		return false;
	}

	bool TagsFilterModel::AcceptsTags (int sourceRow) const
	{
		QStringList filterTags;
		for (const auto& part : GetPatternText ().split (Separator_, Qt::SkipEmptyParts, Qt::CaseSensitive))
			filterTags << part.trimmed ();
		if (filterTags.isEmpty ())
			return true;

		const auto& rowTags = TagsOfSourceRow (sourceRow);
		if (rowTags.isEmpty ())
			return false;

		const auto found = [&rowTags] (const QString& filterTag)
		{
			// Part of a tag is enough, so the single row tag "homework" satisfies both "work" and
			// "ho", even under TagsAll.
			return std::any_of (rowTags.begin (), rowTags.end (),
					[&filterTag] (const QString& tag) { return tag.contains (filterTag, Qt::CaseSensitive); });
		};

		switch (TagsMode_)
		{
		case TagsAll:
			return std::all_of (filterTags.begin (), filterTags.end (), found);
		case TagsAny:
			return std::any_of (filterTags.begin (), filterTags.end (), found);
		}
		return false;
	}
}
