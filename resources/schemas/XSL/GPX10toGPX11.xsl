<?xml version="1.0" encoding="UTF-8"?>
<!--
  GPX 1.0 to GPX 1.1. The document header becomes "metadata" (author and e-mail become
  a person, url and urlname a link), every url/urlname pair of a waypoint, route or track
  a link, and the elements of other namespaces that GPX 1.0 allows anywhere move into the
  "extensions" element of their parent. Waypoint course and speed have no place in
  GPX 1.1 and are left out.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:g10="http://www.topografix.com/GPX/1/0"
    xmlns="http://www.topografix.com/GPX/1/1"
    exclude-result-prefixes="g10">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/g10:gpx">
    <gpx version="1.1" creator="{@creator}">
      <xsl:if test="g10:name or g10:desc or g10:author or g10:email or g10:url or g10:time or g10:keywords or g10:bounds">
        <metadata>
          <xsl:apply-templates select="g10:name | g10:desc"/>
          <xsl:if test="g10:author or g10:email">
            <author>
              <xsl:if test="g10:author"><name><xsl:value-of select="g10:author"/></name></xsl:if>
              <xsl:apply-templates select="g10:email"/>
            </author>
          </xsl:if>
          <xsl:call-template name="link"/>
          <xsl:apply-templates select="g10:time | g10:keywords | g10:bounds"/>
        </metadata>
      </xsl:if>
      <xsl:apply-templates select="g10:wpt | g10:rte | g10:trk"/>
      <xsl:call-template name="extensions"/>
    </gpx>
  </xsl:template>

  <!-- "user@domain" becomes an e-mail with an id and a domain. -->
  <xsl:template match="g10:email">
    <xsl:choose>
      <xsl:when test="contains(., '@')">
        <email id="{substring-before(., '@')}" domain="{substring-after(., '@')}"/>
      </xsl:when>
      <xsl:otherwise>
        <email id="{.}" domain=""/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="g10:bounds">
    <bounds minlat="{@minlat}" minlon="{@minlon}" maxlat="{@maxlat}" maxlon="{@maxlon}"/>
  </xsl:template>

  <xsl:template match="g10:wpt | g10:rtept | g10:trkpt">
    <xsl:element name="{local-name()}">
      <xsl:attribute name="lat"><xsl:value-of select="@lat"/></xsl:attribute>
      <xsl:attribute name="lon"><xsl:value-of select="@lon"/></xsl:attribute>
      <xsl:apply-templates select="g10:ele | g10:time | g10:magvar | g10:geoidheight | g10:name | g10:cmt | g10:desc | g10:src"/>
      <xsl:call-template name="link"/>
      <xsl:apply-templates select="g10:sym | g10:type | g10:fix | g10:sat | g10:hdop | g10:vdop | g10:pdop | g10:ageofdgpsdata | g10:dgpsid"/>
      <xsl:call-template name="extensions"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="g10:rte">
    <rte>
      <xsl:apply-templates select="g10:name | g10:cmt | g10:desc | g10:src"/>
      <xsl:call-template name="link"/>
      <xsl:apply-templates select="g10:number"/>
      <xsl:call-template name="extensions"/>
      <xsl:apply-templates select="g10:rtept"/>
    </rte>
  </xsl:template>

  <xsl:template match="g10:trk">
    <trk>
      <xsl:apply-templates select="g10:name | g10:cmt | g10:desc | g10:src"/>
      <xsl:call-template name="link"/>
      <xsl:apply-templates select="g10:number"/>
      <xsl:call-template name="extensions"/>
      <xsl:apply-templates select="g10:trkseg"/>
    </trk>
  </xsl:template>

  <xsl:template match="g10:trkseg">
    <trkseg>
      <xsl:apply-templates select="g10:trkpt"/>
      <xsl:call-template name="extensions"/>
    </trkseg>
  </xsl:template>

  <!-- Simple elements keep their name and text in the GPX 1.1 namespace. -->
  <xsl:template match="g10:*">
    <xsl:element name="{local-name()}">
      <xsl:value-of select="."/>
    </xsl:element>
  </xsl:template>

  <!-- The url of the context element, with its urlname as the link text. -->
  <xsl:template name="link">
    <xsl:if test="g10:url">
      <link href="{g10:url}">
        <xsl:if test="g10:urlname"><text><xsl:value-of select="g10:urlname"/></text></xsl:if>
      </link>
    </xsl:if>
  </xsl:template>

  <!-- The child elements of other namespaces, copied as they are. -->
  <xsl:template name="extensions">
    <xsl:if test="*[namespace-uri() != 'http://www.topografix.com/GPX/1/0']">
      <extensions>
        <xsl:copy-of select="*[namespace-uri() != 'http://www.topografix.com/GPX/1/0']"/>
      </extensions>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
