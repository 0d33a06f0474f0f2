<?xml version="1.0" encoding="UTF-8"?>
<!--
  Runs over a GPX 1.1 file the program wrote. The root declares every extension namespace
  of the maker once, with the prefix the program uses for it, and the extension elements
  use those prefixes instead of declaring their namespaces again and again. Names,
  namespaces, values and order stay as they are.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns="http://www.topografix.com/GPX/1/1"
    xmlns:gpx="http://www.topografix.com/GPX/1/1"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xmlns:gpxx="http://www.talvex.com/xmlschemas/GpxExtensions/v3"
    xmlns:wptx1="http://www.talvex.com/xmlschemas/WaypointExtension/v1"
    xmlns:gpxtpx="http://www.talvex.com/xmlschemas/TrackPointExtension/v1"
    xmlns:trp="http://www.talvex.com/xmlschemas/TripExtensions/v1"
    xmlns:vptm="http://www.talvex.com/xmlschemas/ViaPointTransportationModeExtensions/v1"
    xmlns:gpxtrkx="http://www.talvex.com/xmlschemas/TrackStatsExtension/v1"
    xmlns:vidx1="http://www.talvex.com/xmlschemas/VideoExtension/v1"
    xmlns:tmox1="http://www.talvex.com/xmlschemas/TrackMovieOffsetExtension/v1"
    xmlns:ctx="http://www.talvex.com/xmlschemas/CreationTimeExtension/v1"
    xmlns:prs="http://www.talvex.com/xmlschemas/PressureExtension/v1"
    xmlns:acc="http://www.talvex.com/xmlschemas/AccelerationExtension/v1"
    xmlns:pwr="http://www.talvex.com/xmlschemas/PowerExtension/v1"
    xmlns:tmd="http://www.talvex.com/xmlschemas/TripMetaDataExtensions/v1"
    exclude-result-prefixes="gpx">
  <xsl:output method="xml" encoding="UTF-8"/>

  <!-- The root as a literal element: it carries the namespace declarations above. -->
  <xsl:template match="/gpx:gpx">
    <gpx>
      <xsl:copy-of select="namespace::*[name() != '']"/>
      <xsl:apply-templates select="@*|node()"/>
    </gpx>
  </xsl:template>

  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>

  <xsl:template match="gpx:*">
    <xsl:element name="{local-name()}" namespace="http://www.topografix.com/GPX/1/1">
      <xsl:apply-templates select="@*|node()"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="gpxx:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'gpxx'"/></xsl:call-template></xsl:template>
  <xsl:template match="wptx1:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'wptx1'"/></xsl:call-template></xsl:template>
  <xsl:template match="gpxtpx:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'gpxtpx'"/></xsl:call-template></xsl:template>
  <xsl:template match="trp:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'trp'"/></xsl:call-template></xsl:template>
  <xsl:template match="vptm:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'vptm'"/></xsl:call-template></xsl:template>
  <xsl:template match="gpxtrkx:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'gpxtrkx'"/></xsl:call-template></xsl:template>
  <xsl:template match="vidx1:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'vidx1'"/></xsl:call-template></xsl:template>
  <xsl:template match="tmox1:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'tmox1'"/></xsl:call-template></xsl:template>
  <xsl:template match="ctx:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'ctx'"/></xsl:call-template></xsl:template>
  <xsl:template match="prs:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'prs'"/></xsl:call-template></xsl:template>
  <xsl:template match="acc:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'acc'"/></xsl:call-template></xsl:template>
  <xsl:template match="pwr:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'pwr'"/></xsl:call-template></xsl:template>
  <xsl:template match="tmd:*"><xsl:call-template name="prefixed"><xsl:with-param name="prefix" select="'tmd'"/></xsl:call-template></xsl:template>

  <xsl:template name="prefixed">
    <xsl:param name="prefix"/>
    <xsl:element name="{concat($prefix, ':', local-name())}" namespace="{namespace-uri()}">
      <xsl:apply-templates select="@*|node()"/>
    </xsl:element>
  </xsl:template>
</xsl:stylesheet>
