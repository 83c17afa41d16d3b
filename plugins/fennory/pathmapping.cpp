/*
 * Turns the target of a request into a local path under home and tells whether it is hidden.
 * MapTarget() joins plain targets to home directly; others are parsed as a URL, resolved by
 * MapPath(), which throws when the result leaves home, and checked by IsHiddenPath(). Both ways
 * must give the same path for a plain target.
 */
#include "pathmapping.h"
#include <algorithm>
#include <QFileInfo>
#include "requestparse.h"

namespace Velnor::Fennory
{
	AccessDeniedException::~AccessDeniedException () = default;

	QString MapPath (QUrl url, const QString& home)
	{
		const auto& path = url.path (QUrl::FullyDecoded);
		// A path that begins with '/' would replace the base's path instead of being resolved
		// below it.
		if (path.startsWith ('/'))
			url.setPath (path.mid (1), QUrl::DecodedMode);

		// Without the final '/' the last segment would be replaced: a under /srv/share would
		// become /srv/a.
		const auto& base = QUrl::fromLocalFile (home + '/');
		const auto& local = base.resolved (url).toLocalFile ();

		const auto& absolute = QFileInfo { local }.absoluteFilePath ();
		// The added '/' keeps /srv/share2 from counting as inside /srv/share.
		if (absolute != home && !absolute.startsWith (home + '/'))
			throw AccessDeniedException {};
		return local;
	}

	bool IsHiddenPath (const QString& localPath, const QString& home)
	{
		if (localPath.contains (QChar { 0 }))
			return true;

		const auto& absolute = QFileInfo { localPath }.absoluteFilePath ();
		// Only the part below home counts, so home itself may lie under a dotted directory.
		const auto& below = absolute.mid (home.size ());
		const auto& segments = below.split ('/', Qt::SkipEmptyParts);
		return std::any_of (segments.begin (), segments.end (),
				[] (const QString& segment) { return segment.startsWith ('.'); });
	}

	namespace
	{
		bool IsPlainChar (char16_t ch)
		{
			return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
					ch == '-' || ch == '_' || ch == '.' || ch == '~' || ch == '/';
		}

		char16_t At (const QString& text, int pos)
		{
			return text [pos].unicode ();
		}

		char16_t At (std::string_view text, int pos)
		{
			return static_cast<unsigned char> (text [pos]);
		}

		/* An absolute path of unreserved characters in segments that are neither empty nor
		 * begin with a dot (so no "." or ".." either), and that is, but for a final '/', the
		 * same when decoded, resolved against a directory URL and cleaned.
		 */
		template<typename Text>
		bool IsPlainPath (const Text& text, bool finalSlash)
		{
			const auto size = static_cast<int> (text.size ());
			if (!size || At (text, 0) != '/' || (!finalSlash && size > 1 && At (text, size - 1) == '/'))
				return false;
			for (int i = 0; i < size; ++i)
			{
				const auto ch = At (text, i);
				if (!IsPlainChar (ch))
					return false;
				if (ch == '/' && i + 1 < size && (At (text, i + 1) == '/' || At (text, i + 1) == '.'))
					return false;
			}
			return true;
		}
	}

	MappedPath MapTarget (std::string_view target, const QString& home)
	{
		// A home of just '/' is left out, since joining it to /a would give //a.
		if (home.size () > 1 && IsPlainPath (home, false) && IsPlainPath (target, true))
			return { home + QLatin1String { target.data (), static_cast<int> (target.size ()) }, false };

		auto path = MapPath (ParseTarget (target), home);
		const auto hidden = IsHiddenPath (path, home);
		return { std::move (path), hidden };
	}
}
