#pragma once

#include <QStringListModel>
#include "tagsconfig.h"

namespace Velnor::Util
{
	/** A list of tags that only grows, for completers that do not use the
	 * core's tags.
	 */
	class UTIL_TAGS_API TagsCompletionModel : public QStringListModel
	{
		Q_OBJECT
	public:
		explicit TagsCompletionModel (QObject *parent = nullptr);

		/** Appends the tags not yet in the list, in the given order.
		 */
		void UpdateTags (const QStringList& tags);
	signals:
		void tagsUpdated (const QStringList& allTags);
	};
}
