<?xml version="1.0" encoding="UTF-8"?>
<!--
  The user data of a KML 2.2 document as GPX 1.1: every point of a placemark becomes a
  waypoint with the placemark's name and description, every line string of a placemark a
  track of one segment named after the placemark. Coordinates are KML's "longitude,
  latitude[,altitude]" tuples; an altitude becomes the point's elevation.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:k="http://www.opengis.net/kml/2.2"
    xmlns:str="http://exslt.org/strings"
    xmlns="http://www.topografix.com/GPX/1/1"
    exclude-result-prefixes="k str">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/">
    <gpx version="1.1" creator="Clipwright">
      <xsl:for-each select="//k:Placemark//k:Point">
        <xsl:call-template name="waypoint">
          <xsl:with-param name="placemark" select="ancestor::k:Placemark[1]"/>
          <xsl:with-param name="tuple" select="normalize-space(k:coordinates)"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:for-each select="//k:Placemark//k:LineString">
        <xsl:variable name="placemark" select="ancestor::k:Placemark[1]"/>
        <trk>
          <xsl:if test="$placemark/k:name"><name><xsl:value-of select="$placemark/k:name"/></name></xsl:if>
          <xsl:if test="$placemark/k:description"><desc><xsl:value-of select="$placemark/k:description"/></desc></xsl:if>
          <trkseg>
            <xsl:choose>
              <!-- The EXSLT tokenizer splits a long line in one pass. -->
              <xsl:when test="function-available('str:tokenize')">
                <xsl:for-each select="str:tokenize(normalize-space(k:coordinates), ' ')">
                  <xsl:call-template name="point">
                    <xsl:with-param name="tuple" select="string(.)"/>
                  </xsl:call-template>
                </xsl:for-each>
              </xsl:when>
              <xsl:otherwise>
                <xsl:call-template name="points">
                  <xsl:with-param name="list" select="normalize-space(k:coordinates)"/>
                </xsl:call-template>
              </xsl:otherwise>
            </xsl:choose>
          </trkseg>
        </trk>
      </xsl:for-each>
    </gpx>
  </xsl:template>

  <xsl:template name="waypoint">
    <xsl:param name="placemark"/>
    <xsl:param name="tuple"/>
    <xsl:variable name="rest" select="substring-after($tuple, ',')"/>
    <wpt lat="{normalize-space(substring-before(concat($rest, ','), ','))}"
         lon="{normalize-space(substring-before($tuple, ','))}">
      <xsl:if test="normalize-space(substring-after($rest, ',')) != ''">
        <ele><xsl:value-of select="normalize-space(substring-after($rest, ','))"/></ele>
      </xsl:if>
      <xsl:if test="$placemark/k:name"><name><xsl:value-of select="$placemark/k:name"/></name></xsl:if>
      <xsl:if test="$placemark/k:description"><desc><xsl:value-of select="$placemark/k:description"/></desc></xsl:if>
    </wpt>
  </xsl:template>

  <!-- A list of tuples separated by single spaces. Long lists are cut in halves at a space,
       so that the depth of the calls grows with the logarithm of the list's length. -->
  <xsl:template name="points">
    <xsl:param name="list"/>
    <xsl:variable name="half" select="floor(string-length($list) div 2)"/>
    <xsl:variable name="tail" select="substring($list, $half + 1)"/>
    <xsl:choose>
      <xsl:when test="string-length($list) &gt; 256 and contains($tail, ' ')">
        <xsl:variable name="cut" select="$half + string-length(substring-before($tail, ' '))"/>
        <xsl:call-template name="points">
          <xsl:with-param name="list" select="substring($list, 1, $cut)"/>
        </xsl:call-template>
        <xsl:call-template name="points">
          <xsl:with-param name="list" select="substring($list, $cut + 2)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="contains($list, ' ')">
        <xsl:call-template name="point">
          <xsl:with-param name="tuple" select="substring-before($list, ' ')"/>
        </xsl:call-template>
        <xsl:call-template name="points">
          <xsl:with-param name="list" select="substring-after($list, ' ')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="$list != ''">
        <xsl:call-template name="point">
          <xsl:with-param name="tuple" select="$list"/>
        </xsl:call-template>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="point">
    <xsl:param name="tuple"/>
    <xsl:variable name="rest" select="substring-after($tuple, ',')"/>
    <trkpt lat="{substring-before(concat($rest, ','), ',')}" lon="{substring-before($tuple, ',')}">
      <xsl:if test="substring-after($rest, ',') != ''">
        <ele><xsl:value-of select="substring-after($rest, ',')"/></ele>
      </xsl:if>
    </trkpt>
  </xsl:template>
</xsl:stylesheet>
