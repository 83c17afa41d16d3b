#include "pathmapping.h"
#include <QFileInfo>

namespace Velnor::Fennory
{
	AccessDeniedException::~AccessDeniedException () = default;

	QString MapPath (QUrl url, const QString& home)
	{
		const auto& path = url.path (QUrl::FullyDecoded);
		if (path.startsWith ('/'))
			url.setPath (path.mid (1), QUrl::DecodedMode);

		const auto& base = QUrl::fromLocalFile (home + '/');
		const auto& local = base.resolved (url).toLocalFile ();

		const auto& absolute = QFileInfo { local }.absoluteFilePath ();
		if (absolute != home && !absolute.startsWith (home + '/'))
			throw AccessDeniedException {};
		return local;
	}

	bool IsHiddenPath (const QString& localPath, const QString& home)
	{
		if (localPath.contains (QChar { 0 }))
			return true;

		const auto& absolute = QFileInfo { localPath }.absoluteFilePath ();
		const auto& below = absolute.mid (home.size ());
		const auto& segments = below.split ('/', Qt::SkipEmptyParts);
		return std::any_of (segments.begin (), segments.end (),
				[] (const QString& segment) { return segment.startsWith ('.'); });
	}
}
