#pragma once

#include <exception>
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
}
