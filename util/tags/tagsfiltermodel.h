#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>
#include "tagsconfig.h"

namespace Velnor::Util
{
	/** Filters top-level rows by text in any column or, in tags mode, by the tags a subclass
	 * tells for each source row; the filter pattern is then a list of tags.
	 */
	class UTIL_TAGS_API TagsFilterModel : public QSortFilterProxyModel
	{
		Q_OBJECT
	public:
		enum TagsInclusionMode
		{
			TagsAny,
			TagsAll
		};
	private:
		bool NormalMode_ = true;
		QString Separator_ = QStringLiteral (";");
		TagsInclusionMode TagsMode_ = TagsAll;
	public:
		explicit TagsFilterModel (QObject *parent = nullptr);

		void SetSeparator (const QString& separator);
		void SetTagsInclusionMode (TagsInclusionMode mode);
	public slots:
		void setTagsMode (bool tags);
		void enableTagsMode ();
		void disableTagsMode ();
	protected:
		bool filterAcceptsRow (int sourceRow, const QModelIndex& sourceParent) const override;

		virtual QStringList TagsOfSourceRow (int sourceRow) const = 0;
	private:
		QString GetPatternText () const;
		bool MatchesWhole (const QString& text) const;
		bool AcceptsText (int sourceRow, const QModelIndex& sourceParent) const;
		bool AcceptsTags (int sourceRow) const;
		void Refilter ();
	};
}
