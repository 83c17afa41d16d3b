#pragma once

#include <QByteArray>
#include <QHash>

namespace Velnor::Util
{
	/** A model whose role names are set once by the subclass's constructor.
	 */
	template<typename Model>
	class RoleNamesMixin : public Model
	{
	protected:
		QHash<int, QByteArray> RoleNames_;
	public:
		using Model::Model;

		QHash<int, QByteArray> roleNames () const override
		{
			return RoleNames_;
		}
	};
}
