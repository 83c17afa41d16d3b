#pragma once

#include <exception>
#include <string_view>
#include <QString>
#include <QUrl>

namespace Velnor::Fennory
{
	/** The request's path leads outside the shared tree. */
	class AccessDeniedException : public std::exception
	{
	public:
		~AccessDeniedException () override;
	};

	/** The local path inside home that a request URL names.
	 *
	 * A directory URL ending with '/' gives a path ending with '/'.
	 *
	 * @throws AccessDeniedException if the path's absolute form lies outside home.
	 */
	QString MapPath (QUrl url, const QString& home);

	/** Whether the mapped path must not be served: one of its segments below home begins
	 * with '.', or it holds a NUL character.
	 */
	bool IsHiddenPath (const QString& localPath, const QString& home);

	/** The local path of a request target and whether it must not be served. */
	struct MappedPath
	{
		QString Path_;
		bool Hidden_ = false;
	};

	/** MapPath and IsHiddenPath of the target's URL.
	 *
	 * A target whose path needs no decoding and no resolving under a home of the same
	 * kind is mapped without building its URL.
	 *
	 * @throws AccessDeniedException as MapPath.
	 */
	MappedPath MapTarget (std::string_view target, const QString& home);
}
