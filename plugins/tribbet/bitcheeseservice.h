#pragma once

#include "servicebase.h"

namespace Velnor::Tribbet
{
	/** The file host of the setting "FileHost".
	 */
	class BitcheeseService : public ServiceBase
	{
		const QString Host_;
	public:
		/** The host is host[:port]; it is also the service's name.
		 */
		BitcheeseService (const QString& host, const ICoreProxy_ptr& proxy, QObject *parent);

		QString GetName () const override;
		qint64 GetMaxFileSize () const override;
		PendingUploadBase* UploadFile (const QString& path) override;
	};
}
