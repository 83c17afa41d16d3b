/*
 * Merges new tags into a string list, skipping duplicates even within one call, then announces the
 * whole list, also when nothing was added.
 */
#include "tagscompletionmodel.h"

namespace Velnor::Util
{
	TagsCompletionModel::TagsCompletionModel (QObject *parent)
	: QStringListModel { parent }
	{
	}

	void TagsCompletionModel::UpdateTags (const QStringList& tags)
	{
		auto all = stringList ();
		for (const auto& tag : tags)
			if (!all.contains (tag))
				all << tag;
		setStringList (all);
		emit tagsUpdated (all);
	}
}
