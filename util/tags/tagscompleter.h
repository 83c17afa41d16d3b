#pragma once

#include <QCompleter>
#include "tagsconfig.h"

class QAbstractItemModel;

namespace Velnor::Util
{
	class TagsLineEdit;

	/** Completes the tag under the cursor of a tags line edit.
	 *
	 * Every completer starts with the process-wide completion model, which the core's
	 * tags manager sets to itself when it is made.
	 */
	class UTIL_TAGS_API TagsCompleter : public QCompleter
	{
		Q_OBJECT

		TagsLineEdit * const Edit_;
	public:
		static QAbstractItemModel *CompletionModel_;

		/** Becomes the edit's child and its completer.
		 */
		explicit TagsCompleter (TagsLineEdit *edit);

		/** A model for this completer only.
		 */
		void OverrideModel (QAbstractItemModel *model);

		QStringList splitPath (const QString& path) const override;
	};
}
