/*
 * Declares the graph record of a plug-in and the builder that holds the list, the graph and the
 * resulting order. Callers append roots, run Calculate and then read the order; roots appended
 * later show up only after another Calculate.
 */
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QByteArray>
#include <boost/graph/adjacency_list.hpp>

namespace Velnor
{
	/** Orders plug-in root objects so that each comes after the plug-ins it
	 * depends on, leaving out those with unmet needs or on cycles.
	 */
	class PluginTreeBuilder
	{
	public:
		struct VertexInfo
		{
			/* Stays false unless the marking pass finds all needs met and each dependency
			   satisfied. */
			bool Satisfied_ = false;
			QSet<QString> NeededFeatures_;
			QSet<QByteArray> PluginClasses_;
			QSet<QString> UnmetFeatures_;
			QSet<QByteArray> UnmetClasses_;
			QSet<QString> ProvidedFeatures_;
			QSet<QByteArray> ExpectedClasses_;
			/* Not owned: the builder never deletes the roots. */
			QObject *Root_ = nullptr;

			VertexInfo () = default;
			explicit VertexInfo (QObject *root);
		};

		using Graph_t = boost::adjacency_list<boost::vecS,
				boost::vecS,
				boost::bidirectionalS,
				boost::property<boost::vertex_color_t, boost::default_color_type, VertexInfo>>;
		using Vertex_t = boost::graph_traits<Graph_t>::vertex_descriptor;
		using Edge_t = boost::graph_traits<Graph_t>::edge_descriptor;
	private:
		QObjectList Plugins_;
		/* Rebuilt from Plugins_ by each Calculate. */
		Graph_t DepGraph_;
		QObjectList Ordered_;
	public:
		void AppendPlugins (const QObjectList& objects);
		void RemovePlugin (QObject *object);
		void Calculate ();
		QObjectList GetOrderedPlugins () const;
	private:
		void CreateGraph ();
		void BuildEdges ();
	};
}
